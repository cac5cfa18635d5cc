// Every shipped language fits the fixed window designs: each caption of a label, button, check box,
// option button, frame title, tab and menu-bar entry is measured with its control's own font against the
// room the control gives it, in every window of both programs. A translation shares no access key within a
// menu or the presets window where the English design gives each entry its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include "audioedit/editor/frmAbout.h"
#include "audioedit/recorder/AudioRecorder.h"
#include "moviedit/convert/frmConverting.h"
#include "moviedit/convert/frmSetting.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/frmAbout.h"
#include "platform/picturebox.h"
#include "shipped.h"
#include "tests/soundloft/editor_fixture.h"
#include "tests/workspace/window_fixture.h"

namespace {

constexpr int kMnemonicFlags = Qt::TextShowMnemonic;

int textWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.size(kMnemonicFlags, text).width();
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Collects the captions that do not fit, as "control: text (needs n px, has m px)".
class FitCheck {
public:
    void need(const QString& where, const QString& text, int needed, int room) {
        if (needed > room)
            m_misfits << QString("%1: \"%2\" needs %3 px, has %4 px").arg(where, text).arg(needed).arg(room);
    }
    const QStringList& misfits() const { return m_misfits; }

    void label(QLabel* l) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return;
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QFontMetrics fm = l->fontMetrics();
        if (l->wordWrap()) {
            // A wrapped text must fit the height, and its longest word the width.
            const QRect wrapped = fm.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, l->text());
            need(nameOf(l), l->text(), wrapped.height(), room.height());
            for (const QString& word : l->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                need(nameOf(l), word, fm.horizontalAdvance(word), room.width());
        } else {
            need(nameOf(l), l->text(), fm.size(0, l->text()).width(), room.width());
        }
        staysInItsPlace(l, l->text());
    }

    // The movie editor lets a label or check box grow to the right for a longer caption: it must not run
    // into a control beside it on its row, nor out of its frame.
    void staysInItsPlace(QWidget* w, const QString& text) {
        const QWidget* parent = w->parentWidget();
        const QRect place = w->geometry();
        int right = parent->contentsRect().right() + 1;
        const char* limit = "its frame";
        QString neighbour;
        for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect g = sibling->geometry();
            if (sibling == w || !sibling->isVisibleTo(parent) || g.left() <= place.left() ||
                g.top() >= place.bottom() || g.bottom() <= place.top() || g.left() >= right)
                continue;
            right = g.left();
            neighbour = nameOf(sibling);
        }
        need(nameOf(w) + " beside " + (neighbour.isEmpty() ? QString(limit) : neighbour), text,
             place.right() + 1, right);
    }

    void button(QAbstractButton* b) {
        if (b->text().isEmpty()) return;
        QStyle* style = b->style();
        int room = 0;
        int icon = 0;
        if (auto* push = qobject_cast<QPushButton*>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(push);
            opt.features = push->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
            room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, push).width();
            if (!push->icon().isNull()) icon = push->iconSize().width() + 4;
        } else if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            const auto element =
                qobject_cast<QCheckBox*>(b) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            room = style->subElementRect(element, &opt, b).width();
        } else {
            return;
        }
        need(nameOf(b), b->text(), textWidth(b->fontMetrics(), b->text()) + icon, room);
        if (qobject_cast<QCheckBox*>(b)) staysInItsPlace(b, b->text());
    }

    void frame(QGroupBox* g) {
        if (g->title().isEmpty()) return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // The title's own rectangle is as wide as the style wants it; its text must fit inside the frame.
        const int needed = label.left() + textWidth(g->fontMetrics(), g->title());
        need(nameOf(g), g->title(), needed, g->width() - 2);
    }

    void menuBar(QMenuBar* bar) {
        for (QAction* a : bar->actions()) {
            if (!a->isVisible() || a->text().isEmpty()) continue;
            const QRect r = bar->actionGeometry(a);
            // An entry that does not fit is moved into the bar's overflow button and has no place.
            need("menu bar", a->text(), r.isEmpty() ? bar->width() + 1 : r.right() + 1, bar->width());
        }
    }

    void tabs(LightTab* tab) {
        const int n = tab->NumberOfTabs();
        const lighttab::TabGeometry& g = tab->tabGeometry();
        // The raised active tab reaches five pixels further than its place on the strip.
        need("LightTab1", tab->Caption(n - 1), g.left[n - 1] + g.width[n - 1] + 5, tab->TabStrip()->width());
    }

    // Every control that the user can see in this state of the window.
    void window(QWidget* top) {
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(top)) continue;
            if (auto* l = qobject_cast<QLabel*>(w)) label(l);
            if (auto* b = qobject_cast<QAbstractButton*>(w)) button(b);
            if (auto* g = qobject_cast<QGroupBox*>(w)) frame(g);
            if (auto* m = qobject_cast<QMenuBar*>(w)) menuBar(m);
            if (auto* t = qobject_cast<LightTab*>(w)) tabs(t);
        }
    }

private:
    QStringList m_misfits;
};

void settle(QWidget* w) {
    w->show();
    QApplication::processEvents();
}

std::string report(const QStringList& misfits) {
    return misfits.join("\n").toStdString();
}

}  // namespace

TEST(TextsFit, MovieEditorWindowsInEveryLanguage) {
    for (const QString& language : shipped::languages()) {
        const QString code = shipped::cinemillCode(language);
        if (code.isEmpty()) continue;  // a language the movie editor cannot show
        SCOPED_TRACE(language.toStdString());
        WindowFixture f;
        ASSERT_TRUE(f.writeFrames(6));
        f.setLanguage(code);
        frmPaint& w = f.open();
        // The longest captions the strip and the canvas frame take: the largest frame count and number.
        w.frames().newSequence(32767);
        w.ResizeAndDisplayFrameSeq();
        w.frames().select(32766);
        w.setFrameEditorCaption();
        settle(&w);
        FitCheck check;
        for (int tab = 0; tab < 3; ++tab) {
            w.ui().LightTab1->setActiveTab(tab);
            QApplication::processEvents();
            check.window(&w);
        }
        // The preview button's caption while playing.
        w.ui().cmbPreviewOutput->setText(w.getInterfaceStr(51));
        check.button(w.ui().cmbPreviewOutput);
        EXPECT_TRUE(check.misfits().isEmpty()) << report(check.misfits());

        FitCheck presets;
        w.showPresetsWindow();
        ASSERT_TRUE(w.conversion().settingWindow());
        settle(w.conversion().settingWindow());
        presets.window(w.conversion().settingWindow());
        w.conversion().settingWindow()->close();
        EXPECT_TRUE(presets.misfits().isEmpty()) << report(presets.misfits());

        FitCheck about;
        frmAbout aboutWindow(w, &w);
        settle(&aboutWindow);
        about.window(&aboutWindow);
        EXPECT_TRUE(about.misfits().isEmpty()) << report(about.misfits());
    }
}

// The progress window's only text is its caption in the title bar, next to the window's icon and close
// button: the window is wide enough for every step's caption of both chains.
TEST(TextsFit, ProgressWindowCaptionsInEveryLanguage) {
    for (const QString& language : shipped::languages()) {
        const QString code = shipped::cinemillCode(language);
        if (code.isEmpty()) continue;
        SCOPED_TRACE(language.toStdString());
        WindowFixture f;
        f.setLanguage(code);
        frmPaint& w = f.open();
        for (const bool extracting : {true, false}) {
            w.conversion().beginOperation(extracting);
            w.conversion().resetSteps();
            const int total =
                extracting ? w.conversion().extractStepTotal() : w.conversion().convertStepTotal();
            for (int step = 1; step <= total; ++step) {
                w.StepProgress();
                auto* form = w.conversion().progressForm();
                ASSERT_TRUE(form);
                const QString caption = form->windowTitle();
                EXPECT_LE(frmConverting::widthForCaption(caption), form->width()) << caption.toStdString();
                FitCheck check;
                check.window(form);
                EXPECT_TRUE(check.misfits().isEmpty()) << report(check.misfits());
                for (QWidget* child :
                     {static_cast<QWidget*>(form->ui().pb), static_cast<QWidget*>(form->ui().cmdCCancel)})
                    EXPECT_TRUE(form->rect().contains(child->geometry())) << caption.toStdString();
            }
        }
        w.conversion().stopGettingFrames();
        w.conversion().resetSteps();
        w.conversion().closeProgressWindow();
    }
}

TEST(TextsFit, AudioEditorWindowsInEveryLanguage) {
    for (const QString& language : shipped::languages()) {
        const QString code = shipped::soundloftCode(language);
        if (code.isEmpty()) continue;
        SCOPED_TRACE(language.toStdString());
        EditorFixture f;
        f.setLanguage(code);
        soundloft::frmWriteWave& w = f.open();
        settle(&w);
        FitCheck main;
        main.window(&w);
        EXPECT_TRUE(main.misfits().isEmpty()) << report(main.misfits());

        FitCheck recorder;
        soundloft::AudioRecorder* r = w.recorderWindow();
        settle(r);
        recorder.window(r);
        r->hide();
        EXPECT_TRUE(recorder.misfits().isEmpty()) << report(recorder.misfits());

        FitCheck about;
        w.about_Click();
        ASSERT_TRUE(w.aboutWindow());
        settle(w.aboutWindow());
        about.window(w.aboutWindow());
        w.aboutWindow()->close();
        EXPECT_TRUE(about.misfits().isEmpty()) << report(about.misfits());
    }
}

// ---- Access keys ----

namespace {

// The access key of a caption: the character after a single "&" ("&&" is a literal "&").
QChar accessKey(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return text[i + 1].toCaseFolded();
        ++i;
    }
    return QChar();
}

// The pairs of texts that share an access key, where one key may appear only once.
QStringList clashes(const QStringList& texts) {
    QStringList out;
    QHash<QChar, QString> seen;
    for (const QString& text : texts) {
        const QChar key = accessKey(text);
        if (key.isNull()) continue;
        if (seen.contains(key)) out << QString("\"%1\" and \"%2\"").arg(seen[key], text);
        seen.insert(key, text);
    }
    return out;
}

QStringList actionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions)
        if (!a->isSeparator()) texts << a->text();
    return texts;
}

// The clashes of each scope of a window, in a fixed order: the menu bar, then every menu.
QList<QStringList> menuClashes(QMainWindow& w) {
    QList<QStringList> scopes = {clashes(actionTexts(w.menuBar()->actions()))};
    for (QMenu* menu : w.findChildren<QMenu*>()) scopes << clashes(actionTexts(menu->actions()));
    return scopes;
}

QList<QStringList> presetsClashes(frmPaint& w) {
    w.showPresetsWindow();
    QStringList texts;
    if (w.conversion().settingWindow()) {
        for (QAbstractButton* b : w.conversion().settingWindow()->findChildren<QAbstractButton*>())
            texts << b->text();
        w.conversion().settingWindow()->close();
    }
    return {clashes(texts)};
}

QList<QStringList> movieEditorClashes(const QString& code) {
    WindowFixture f;
    f.setLanguage(code);
    frmPaint& w = f.open();
    return menuClashes(w) + presetsClashes(w);
}

QList<QStringList> audioEditorClashes(const QString& code) {
    EditorFixture f;
    f.setLanguage(code);
    return menuClashes(f.open());
}

// A translation may not share a key where the English design gives every entry its own.
void expectNoNewClashes(const QList<QStringList>& translated, const QList<QStringList>& english) {
    ASSERT_EQ(translated.size(), english.size());
    for (int i = 0; i < translated.size(); ++i)
        EXPECT_LE(translated[i].size(), english[i].size()) << report(translated[i]);
}

}  // namespace

TEST(AccessKeys, EveryMenuAndThePresetsWindowAddNoSharedKey) {
    const QList<QStringList> movieEnglish = movieEditorClashes(shipped::cinemillCode("English"));
    const QList<QStringList> audioEnglish = audioEditorClashes(shipped::soundloftCode("English"));
    for (const QString& language : shipped::languages()) {
        SCOPED_TRACE(language.toStdString());
        const QString movieCode = shipped::cinemillCode(language);
        if (!movieCode.isEmpty()) expectNoNewClashes(movieEditorClashes(movieCode), movieEnglish);
        const QString audioCode = shipped::soundloftCode(language);
        if (!audioCode.isEmpty()) expectNoNewClashes(audioEditorClashes(audioCode), audioEnglish);
    }
}
