/*
 * Runs the form that makes filler text of a chosen length, shows it and copies it to the
 * clipboard. The constructor loads the layout with the table from Published, which ties names to
 * fields and handlers. A preset in the radio group goes into edtAmount, and btnGenerateClick reads
 * the amount from there, so a typed number and a preset take the same path. The info panel and the
 * two working panels are shown in turn.
 */
#include "uF_lorem.h"

#include "FillText.h"
#include "SourceText.h"
#include "uCommon.h"

TfrmLorem* frmLorem = nullptr;

namespace {
const char* const HomePage = "https://www.example.org/";
} // namespace

const TPublished<TfrmLorem>& TfrmLorem::Published() {
    using F = TfrmLorem;
    // Built once, on the first call. A component or handler added to the form needs its entry here
    // to be found by name.
    static const TPublished<TfrmLorem> Table = {
        "TfrmLorem",
        {
            PublishedField("pnlTop", &F::pnlTop),
            PublishedField("pnlLorem", &F::pnlLorem),
            PublishedField("mmoLorem", &F::mmoLorem),
            PublishedField("btnGenerate", &F::btnGenerate),
            PublishedField("mmoTemp", &F::mmoTemp),
            PublishedField("edtAmount", &F::edtAmount),
            PublishedField("RadioGroup1", &F::RadioGroup1),
            PublishedField("btnClose", &F::btnClose),
            PublishedField("Label1", &F::Label1),
            PublishedField("SpeedButton1", &F::SpeedButton1),
            PublishedField("pnlInfo", &F::pnlInfo),
            PublishedField("Label2", &F::Label2),
            PublishedField("Memo1", &F::Memo1),
            PublishedField("cbxAllwaysTop", &F::cbxAllwaysTop),
            PublishedField("btnURL", &F::btnURL),
        },
        {
            {"btnCloseClick", &F::btnCloseClick},
            {"FormCreate", &F::FormCreate},
            {"edtAmountChange", &F::edtAmountChange},
            {"btnGenerateClick", &F::btnGenerateClick},
            {"RadioGroup1Click", &F::RadioGroup1Click},
            {"Memo1Click", &F::Memo1Click},
            {"pnlInfoClick", &F::pnlInfoClick},
            {"SpeedButton1Click", &F::SpeedButton1Click},
            {"cbxAllwaysTopClick", &F::cbxAllwaysTopClick},
            {"btnURLClick", &F::btnURLClick},
        },
    };
    return Table;
}

TfrmLorem::TfrmLorem() {
    LoadFormLayout(*this, "uF_lorem", Published());
}

void TfrmLorem::FormCreate(TObject*) {
    try {
        SetFormStyle(fsStayOnTop);
        mmoLorem->SetText("");
        FSourceText = SourceText;
        // Puts the preset selected at the start into edtAmount, so the two agree before the first
        // click.
        RadioGroup1Click(this);
        pnlInfo->Hide();
    } catch (...) {
    }
}

void TfrmLorem::RadioGroup1Click(TObject*) {
    try {
        // The item's caption is itself the number. If it cannot be converted, the exception is
        // swallowed and the amount stays as it was.
        edtAmount->SetValue(StrToInt(RadioGroup1->Items().at(RadioGroup1->ItemIndex())));
    } catch (...) {
    }
}

void TfrmLorem::edtAmountChange(TObject*) {
    try {
        // If setting 0 raises the change event again, the second call finds 0 and stops there.
        if (edtAmount->Value() < 0)
            edtAmount->SetValue(0);
    } catch (...) {
        edtAmount->SetValue(0);
    }
}

void TfrmLorem::cbxAllwaysTopClick(TObject*) {
    try {
        SetFormStyle(cbxAllwaysTop->Checked() ? fsStayOnTop : fsNormal);
    } catch (...) {
    }
}

void TfrmLorem::btnCloseClick(TObject*) {
    Close();
}

void TfrmLorem::btnGenerateClick(TObject*) {
    try {
        // Read before the memos are cleared, so the old text stays if reading the amount throws.
        const std::int32_t Amount = edtAmount->Value();
        mmoLorem->SetText("");
        mmoTemp->SetText("");
        Screen->SetCursor(crHourGlass);
        // The whole text is built in one pass and handed to the work buffer once.
        mmoTemp->SetText(GenerateFillText(FSourceText, Amount));
        mmoLorem->SetText(mmoTemp->Text());
        // CopyToClipboard takes the selection, so the whole text has to be selected first.
        mmoTemp->SelectAll();
        mmoTemp->CopyToClipboard();
    } catch (...) {
        // The cursor goes back on failure too, and the exception is passed on instead of
        // swallowed.
        Screen->SetCursor(crDefault);
        throw;
    }
    Screen->SetCursor(crDefault);
}

void TfrmLorem::SpeedButton1Click(TObject*) {
    try {
        pnlInfo->SetAlign(alClient);
        pnlTop->Hide();
        pnlLorem->Hide();
        pnlInfo->Show();
    } catch (...) {
    }
}

void TfrmLorem::pnlInfoClick(TObject*) {
    try {
        pnlInfo->Hide();
        pnlLorem->Show();
        pnlTop->Show();
    } catch (...) {
    }
}

void TfrmLorem::Memo1Click(TObject* Sender) {
    try {
        pnlInfoClick(Sender);
    } catch (...) {
    }
}

void TfrmLorem::btnURLClick(TObject*) {
    OpenURLInBrowser(HomePage);
}
