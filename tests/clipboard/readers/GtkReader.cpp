// Reads the clipboard as a GTK 3 program does (gtk_clipboard_wait_for_text) and writes it to
// standard output.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    gchar* Text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!Text)
        return 1;
    const std::size_t Size = std::strlen(Text);
    const bool Written = std::fwrite(Text, 1, Size, stdout) == Size;
    g_free(Text);
    return Written ? 0 : 1;
}
