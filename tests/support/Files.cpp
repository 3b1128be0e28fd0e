#include "Files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string ReadFile(const std::string& Path) {
    // Through the stream's buffer, whose read errors (a /proc file of a process that has just
    // ended) end the text rather than throw.
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    if (In)
        Text << In.rdbuf();
    return Text.str();
}

void WriteFile(const std::string& Path, const std::string& Text) {
    const std::filesystem::path Folder = std::filesystem::path(Path).parent_path();
    if (!Folder.empty())
        std::filesystem::create_directories(Folder);
    std::ofstream Out(Path, std::ios::binary);
    Out << Text;
    Out.close();
    if (!Out)
        throw std::runtime_error("cannot write " + Path);
}
