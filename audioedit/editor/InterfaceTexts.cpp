// Language choice and interface texts: the language menu writes the registry value, LoadLanguage reads the
// chosen file's tables and ApplyLanguage puts the texts into menus, captions and tool tips.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "audioedit/editor/TextIds.h"
#include "audioedit/editor/frmWriteWave.h"
#include "audioedit/recorder/AudioRecorder.h"
#include "shared/language.h"

namespace soundloft {

// index is a position in both kLanguageItems and languageItems, which share menu order, and must
// be in range. The item's code is stored as a string and then reloaded, so the texts change at
// once.
void frmWriteWave::languageItem_Click(int index) {
    const LanguageItem& item = kLanguageItems[index];
    if (QLatin1String(item.code).isEmpty()) return;  // French has no file: the item does nothing
    // The write's status is not checked. LoadLanguage then runs and reads whatever value the
    // registry holds.
    SetKeyValue(m_services.registry, kLanguageKey, kLanguageValue, QString::fromLatin1(item.code), reg::kSz);
    LoadLanguage();
    // The menu item toggles its own mark when triggered; only the chosen item keeps one, Romanian none.
    languageItems[index]->setChecked(QLatin1String(item.name) != QLatin1String("Romanian"));
}

// A missing or unknown code maps to the English file through languageBaseName. The file's problem
// is shown only after ApplyLanguage, so the window already carries the texts that were loaded.
void frmWriteWave::LoadLanguage() {
    const QString code = RegReadString(m_services.registry, kLanguageKey, kLanguageValue);
    const QString file = languageBaseName(code) + ".lng";
    m_texts = readAudioTexts(m_services.paths.appDir() + "/" + file);
    lang::useQtTextsFor(file);
    ApplyLanguage();
    if (!m_texts.problem.isEmpty()) msgBox(m_texts.problem, dlg::OKOnly + dlg::Exclamation);
    // Clears every mark except those of french and Romanian. When called from languageItem_Click,
    // this runs before the chosen item sets its own mark again.
    for (int i = 0; i < kLanguageItemCount; ++i) {
        const QLatin1String name(kLanguageItems[i].name);
        if (name != QLatin1String("french") && name != QLatin1String("Romanian")) {
            languageItems[i]->setChecked(false);
        }
    }
}

// Every text comes from m_texts, so this must follow a load. The letter picks the table: M for
// menus, T for titles, C for captions, P for prompts, B for messages.
void frmWriteWave::ApplyLanguage() {
    const AudioTexts& t = m_texts;
    setWindowTitle(kShortTitle + " " + t.P(kPromptWindowTitle));
    File->setTitle(t.M(kMenuFile));
    Exit1->setText(t.M(kMenuExit));
    Fopen->setTitle(t.T(kTitleOpen));
    cmdwav->setText(t.T(kTitleOpen) + "(wav)");
    Open1->setText(t.T(kTitleOpen) + "(mp3)");
    ogg->setText(t.T(kTitleOpen) + "(ogg)");
    aiff->setText(t.T(kTitleOpen) + "(aiff)");
    opt1->setTitle(t.M(kMenuOption));
    language->setTitle(t.M(kMenuLanguage));
    // english, french, german, italian, spanish, tchinese take M(78) to M(83) in this order.
    const std::array<int, 6> inOrder = {0, 1, 2, 3, 6, 5};
    for (size_t i = 0; i < inOrder.size(); ++i)
        languageItems[inOrder[i]]->setText(t.M(kMenuFirstLanguage + static_cast<int>(i)));
    // S. Chinese at position 4 and Russian at 7 take their own ids. Romanian at 8 keeps the
    // caption it already has.
    languageItems[4]->setText(t.M(kMenuSimplifiedChinese));
    languageItems[7]->setText(t.M(kMenuRussian));
    help->setTitle(t.M(kMenuHelp));
    helpfile->setText(t.M(kMenuHelpTopics));
    about->setText(t.M(kMenuAbout));
    CmdSetin->setText(t.C(kCaptionMarkIn));
    CmdOut->setText(t.C(kCaptionMarkOut));
    Frame5->setTitle("       " + t.C(kCaptionPosition));
    Frame4->setTitle(t.C(kCaptionGoTo));
    Frame8->setTitle("       " + t.C(kCaptionMarks));
    Frame3->setTitle(t.C(kCaptionSegment));
    Frame1->setTitle("        MP3 " + t.C(kCaptionBitRate));
    Frame6->setTitle(t.C(kCaptionPlayer));
    CmdSetNew->setText(t.C(kCaptionSet));
    Label1->setText(t.C(kCaptionHours));
    Label2->setText(t.C(kCaptionMinutes));
    Label3->setText(t.C(kCaptionSeconds));
    lblTime->setText(t.C(kCaptionTime) + " :");
    // The recorder window takes its caption, frame titles and replace question from the same
    // tables, so both windows switch language together.
    AudioRecorder* recorder = recorderWindow();
    recorder->setWindowTitle(recorderCaption(t));
    recorder->ui().Frame5->setTitle(t.C(kCaptionPlayFrom));
    recorder->ui().Frame4->setTitle(t.C(kCaptionStatistics));
    recorder->setReplaceQuestion(t.B(kMessageReplaceFile));
    cmdPlay->setToolTip(t.M(kTipPlay));
    CmdPlayTemp->setToolTip(t.M(kTipPlay));
    cmdStop->setToolTip(t.M(kTipStop));
    CmdStopTemp->setToolTip(t.M(kTipStop));
    CmdPause->setToolTip(t.M(kTipPause));
    // The step and back tips are plain arrows, the same in every language.
    CmdStep->setToolTip("->");
    CmdBack->setToolTip("<-");
    CmdSetNew->setToolTip(t.M(kTipCutSegment));
    Command3->setToolTip(t.M(kTipSaveAs) + " wav");
    Command2->setToolTip(t.M(kTipSaveAs) + " wav");
    CmdSaveas->setToolTip(t.M(kTipSaveAs) + " MP3");
    CmdCreate->setToolTip(t.M(kTipSaveAs) + " MP3");
    CmdSetin->setToolTip(t.M(kTipMarkIn));
    CmdOut->setToolTip(t.M(kTipMarkOut));
    CmdaddList->setToolTip(t.M(kTipAddToList));
    Command4->setToolTip(t.M(kTipDelete));
    Command5->setToolTip(t.M(kTipDelete));
}

// Unlike the main window title, there is no space between kShortTitle and the caption.
QString recorderCaption(const AudioTexts& texts) {
    return kShortTitle + texts.C(kCaptionRecorder);
}

}  // namespace soundloft
