/*
 * Declares the form: its component pointers start as null and are bound by name while the
 * constructor loads the layout, and the handlers are found through the same table. The pointers
 * can be used only after that.
 */
#pragma once

#include "Buttons.h"
#include "ExtCtrls.h"
#include "FormLayout.h"
#include "Spin.h"
#include "StdCtrls.h"

class TfrmLorem : public TForm {
public:
    TfrmLorem();

    // published: bound by name to the components of the layout
    TPanel* pnlTop = nullptr;
    TPanel* pnlLorem = nullptr;
    TMemo* mmoLorem = nullptr;
    TButton* btnGenerate = nullptr;
    TMemo* mmoTemp = nullptr;
    TSpinEdit* edtAmount = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TButton* btnClose = nullptr;
    TLabel* Label1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TPanel* pnlInfo = nullptr;
    TLabel* Label2 = nullptr;
    TMemo* Memo1 = nullptr;
    TCheckBox* cbxAllwaysTop = nullptr;
    TSpeedButton* btnURL = nullptr;

    void btnCloseClick(TObject* Sender);
    void FormCreate(TObject* Sender);
    void edtAmountChange(TObject* Sender);
    void btnGenerateClick(TObject* Sender);
    void RadioGroup1Click(TObject* Sender);
    void Memo1Click(TObject* Sender);
    void pnlInfoClick(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void cbxAllwaysTopClick(TObject* Sender);
    void btnURLClick(TObject* Sender);

private:
    static const TPublished<TfrmLorem>& Published();

    // The text that btnGenerateClick repeats to the wanted length; FormCreate fills it, and until
    // then it is empty.
    String FSourceText;
};

// Null until Application->CreateForm has been given it.
extern TfrmLorem* frmLorem;
