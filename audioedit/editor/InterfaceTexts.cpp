// Language choice and interface texts: the language menu writes the registry value, LoadLanguage reads the
// chosen file's tables and ApplyLanguage puts the texts into menus, captions and tool tips.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "audioedit/editor/frmWriteWave.h"
#include "audioedit/recorder/AudioRecorder.h"
#include "shared/language.h"

namespace soundloft {

void frmWriteWave::languageItem_Click(int index) {
    const LanguageItem& item = kLanguageItems[index];
    if (QLatin1String(item.code).isEmpty()) return;  // French has no file: the item does nothing
    SetKeyValue(m_services.registry, kLanguageKey, kLanguageValue, QString::fromLatin1(item.code), reg::kSz);
    LoadLanguage();
    // The menu item toggles its own mark when triggered; only the chosen item keeps one, Romanian none.
    languageItems[index]->setChecked(QLatin1String(item.name) != QLatin1String("Romanian"));
}

void frmWriteWave::LoadLanguage() {
    const QString code = RegReadString(m_services.registry, kLanguageKey, kLanguageValue);
    const QString file = languageBaseName(code) + ".lng";
    m_texts = readAudioTexts(m_services.paths.appDir() + "/" + file);
    lang::useQtTextsFor(file);
    ApplyLanguage();
    for (int i = 0; i < kLanguageItemCount; ++i) {
        const QLatin1String name(kLanguageItems[i].name);
        if (name != QLatin1String("french") && name != QLatin1String("Romanian")) {
            languageItems[i]->setChecked(false);
        }
    }
}

void frmWriteWave::ApplyLanguage() {
    const AudioTexts& t = m_texts;
    setWindowTitle(kShortTitle + " " + t.P(0));
    File->setTitle(t.M(53));
    Exit1->setText(t.M(55));
    Fopen->setTitle(t.T(2));
    cmdwav->setText(t.T(2) + "(wav)");
    Open1->setText(t.T(2) + "(mp3)");
    ogg->setText(t.T(2) + "(ogg)");
    aiff->setText(t.T(2) + "(aiff)");
    opt1->setTitle(t.M(76));
    language->setTitle(t.M(77));
    // english, french, german, italian, spanish, tchinese take M(78) to M(83) in this order.
    const std::array<int, 6> inOrder = {0, 1, 2, 3, 6, 5};
    for (size_t i = 0; i < inOrder.size(); ++i)
        languageItems[inOrder[i]]->setText(t.M(78 + static_cast<int>(i)));
    languageItems[4]->setText(t.M(425));
    languageItems[7]->setText(t.M(453));
    help->setTitle(t.M(84));
    helpfile->setText(t.M(86));
    about->setText(t.M(87));
    CmdSetin->setText(t.C(6));
    CmdOut->setText(t.C(7));
    Frame5->setTitle("       " + t.C(10));
    Frame4->setTitle(t.C(9));
    Frame8->setTitle("       " + t.C(4));
    Frame3->setTitle(t.C(12));
    Frame1->setTitle("        MP3 " + t.C(8));
    Frame6->setTitle(t.C(17));
    CmdSetNew->setText(t.C(16));
    Label1->setText(t.C(13));
    Label2->setText(t.C(14));
    Label3->setText(t.C(15));
    lblTime->setText(t.C(11) + " :");
    AudioRecorder* recorder = recorderWindow();
    recorder->setWindowTitle(recorderCaption(t));
    recorder->ui().Frame5->setTitle(t.C(25));
    recorder->ui().Frame4->setTitle(t.C(26));
    cmdPlay->setToolTip(t.M(162));
    CmdPlayTemp->setToolTip(t.M(162));
    cmdStop->setToolTip(t.M(164));
    CmdStopTemp->setToolTip(t.M(164));
    CmdPause->setToolTip(t.M(163));
    CmdStep->setToolTip("->");
    CmdBack->setToolTip("<-");
    CmdSetNew->setToolTip(t.M(263));
    Command3->setToolTip(t.M(266) + " wav");
    Command2->setToolTip(t.M(266) + " wav");
    CmdSaveas->setToolTip(t.M(266) + " MP3");
    CmdCreate->setToolTip(t.M(266) + " MP3");
    CmdSetin->setToolTip(t.M(292));
    CmdOut->setToolTip(t.M(293));
    CmdaddList->setToolTip(t.M(413));
    Command4->setToolTip(t.M(265));
    Command5->setToolTip(t.M(265));
}

QString recorderCaption(const AudioTexts& texts) {
    return kShortTitle + texts.C(24);
}

}  // namespace soundloft
