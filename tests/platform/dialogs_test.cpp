// The real file dialogs under the offscreen platform, driven by a timer the way a user answers them: the
// flags decide whether a typed name must exist, a missing initial folder offers no file name, and chosen
// names carry the extension of the selected filter.
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "testenv.h"

namespace {

QFileDialog* shownFileDialog() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) return d;
    }
    return nullptr;
}

// Answers the file dialog once it is up, as a user would. Any message box the dialog then raises is closed
// and the dialog itself rejected a moment later, so a refusal never hangs the test. The timers belong to
// this object, so none outlives the case that set it.
class DialogDriver {
public:
    DialogDriver(std::function<void(QFileDialog*)> answer, bool* sawMessage = nullptr)
        : m_answer(std::move(answer)), m_sawMessage(sawMessage) {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, &m_context, [this] { step(); });
        m_poll.start();
    }

private:
    void step() {
        QFileDialog* d = shownFileDialog();
        if (!d) return;
        if (!m_answered) {
            m_answered = true;
            m_answer(d);
            return;
        }
        if (++m_waited < 15) return;  // 300 ms for the dialog to take the answer
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                if (m_sawMessage) *m_sawMessage = true;
                box->reject();
                return;
            }
        }
        d->reject();
    }

    std::function<void(QFileDialog*)> m_answer;
    bool* m_sawMessage;
    QObject m_context;
    QTimer m_poll;
    bool m_answered = false;
    int m_waited = 0;
};

// Answers the message box once it is up, as a user would; the timer belongs to this object.
class MessageBoxDriver {
public:
    explicit MessageBoxDriver(std::function<void(QMessageBox*)> answer) : m_answer(std::move(answer)) {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, &m_context, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                m_poll.stop();
                m_answer(box);
                return;
            }
        });
        m_poll.start();
    }

private:
    std::function<void(QMessageBox*)> m_answer;
    QObject m_context;
    QTimer m_poll;
};

}  // namespace

TEST(FileDialogs, AnOpenDialogTakesANewNameOnlyWhenItsFlagsAllowIt) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool accepted;
    };
    const Case cases[] = {
        {"fileNeedNotExist", 0x80004, true}, {"noFlags", 0, true}, {"fileMustExist", 0x81004, false}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString fresh = dir.filePath("new take.wav");
        dlg::QtDialogs dialogs;
        dlg::CommonDialogState state;
        state.filter = "Wav File(*.wav)|*.wav";
        state.flags = c.flags;
        state.initDir = dir.path();
        bool sawMessage = false;
        DialogDriver driver(
            [&](QFileDialog* d) {
                // The user types the new name into the name box and presses Open.
                if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText("new take.wav");
                // Queued: a refusal's message box runs its own loop, in which this poll must go on.
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            },
            &sawMessage);
        EXPECT_EQ(dialogs.showOpen(nullptr, state), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(state.fileName, fresh) << c.name;
        }
        EXPECT_EQ(sawMessage, !c.accepted) << c.name;  // "file not found" only where it must exist
    }
}

TEST(FileDialogs, AMissingInitialFolderStartsInTheNearestFolderWithNoName) {
    QTemporaryDir dir;
    dlg::QtDialogs dialogs;
    dlg::CommonDialogState state;
    state.filter = "MP3(*.mp3)|*.mp3";
    state.initDir = dir.filePath("UserData");
    QString shownFolder;
    QString shownName = "unset";
    DialogDriver driver([&](QFileDialog* d) {
        shownFolder = d->directory().absolutePath();
        if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) shownName = edit->text();
        d->reject();
    });
    EXPECT_FALSE(dialogs.showSave(nullptr, state));
    EXPECT_EQ(shownFolder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(shownName, "");
}

TEST(FileDialogs, ChosenNamesCarryTheSelectedFiltersExtension) {
    struct Case {
        const char* name;
        QString fileName;
        QString filter;
        int index;
        QString expected;
    };
    const QString wav = "Wav File(*.wav)|*.wav";
    const QString two = "Text (*.txt)|*.txt|Pictures (*.bmp;*.jpg)|*.bmp;*.jpg";
    const Case cases[] = {
        {"bare", "/m/take", wav, 1, "/m/take.wav"},
        {"otherFormat", "/m/take.mp3", wav, 1, "/m/take.mp3.wav"},
        {"alreadyThere", "/m/take.wav", wav, 1, "/m/take.wav"},
        {"caseDiffers", "/m/TAKE.WAV", wav, 1, "/m/TAKE.WAV"},
        {"onlyTheExtension", "/m/.wav", wav, 1, "/m/.wav"},
        {"secondFilterSecondPattern", "/m/pic.jpg", two, 2, "/m/pic.jpg"},
        {"secondFilterNone", "/m/pic", two, 2, "/m/pic.bmp"},
        {"anyFile", "/m/notes", "All (*.*)|*.*", 1, "/m/notes"},
        {"indexOutOfRange", "/m/take", wav, 3, "/m/take"},
        {"noName", "", wav, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dlg::withFilterExtension(c.fileName, c.filter, c.index), c.expected) << c.name;
}

// The real message box: each button style shows its buttons with the first as the default, and the button
// the user clicks comes back as its answer.
TEST(MessageBoxes, EachStyleShowsItsButtonsAndReturnsTheOneClicked) {
    using B = QMessageBox::StandardButton;
    const struct {
        const char* name;
        int style;
        QMessageBox::StandardButtons shown;
        B first;
        B click;
        int answer;
    } cases[] = {
        {"OK only", dlg::OKOnly, B::Ok, B::Ok, B::Ok, dlg::OK},
        {"OK and Cancel", dlg::OKCancel, B::Ok | B::Cancel, B::Ok, B::Cancel, dlg::Cancel},
        {"Abort, Retry and Ignore", dlg::AbortRetryIgnore, B::Abort | B::Retry | B::Ignore, B::Abort,
         B::Retry, dlg::Retry},
        {"Yes, No and Cancel", dlg::YesNoCancel, B::Yes | B::No | B::Cancel, B::Yes, B::No, dlg::No},
        {"Yes and No", dlg::YesNo, B::Yes | B::No, B::Yes, B::Yes, dlg::Yes},
        {"Retry and Cancel", dlg::RetryCancel, B::Retry | B::Cancel, B::Retry, B::Cancel, dlg::Cancel},
    };
    for (const auto& c : cases) {
        QMessageBox::StandardButtons shown;
        B first = B::NoButton;
        MessageBoxDriver driver([&](QMessageBox* box) {
            shown = box->standardButtons();
            first = box->standardButton(box->defaultButton());
            box->button(c.click)->click();
        });
        dlg::QtDialogs dialogs;
        EXPECT_EQ(dialogs.msgBox(nullptr, "Replace the file?", c.style, "Orvane"), c.answer) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
    }
}

// Enter in the real message box presses its default button: the first, or the one the style names. The
// scripted dialogs answer Enter with defaultAnswer, so this also holds them to the real box.
TEST(MessageBoxes, EnterPressesTheDefaultButtonTheStyleNames) {
    const struct {
        const char* name;
        int style;
        int answer;
    } cases[] = {
        {"Yes and No", dlg::YesNo, dlg::Yes},
        {"Yes and No, No the default", dlg::YesNo + dlg::Exclamation + dlg::DefaultButton2, dlg::No},
        {"OK and Cancel, Cancel the default", dlg::OKCancel + dlg::DefaultButton2, dlg::Cancel},
        {"Yes, No and Cancel, Cancel the default", dlg::YesNoCancel + dlg::DefaultButton3, dlg::Cancel},
        {"OK only, a default beyond its buttons", dlg::OKOnly + dlg::DefaultButton2, dlg::OK},
    };
    for (const auto& c : cases) {
        MessageBoxDriver driver([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        dlg::QtDialogs dialogs;
        EXPECT_EQ(dialogs.msgBox(nullptr, "Replace the file?", c.style, "Orvane"), c.answer) << c.name;
        EXPECT_EQ(dlg::defaultAnswer(c.style), c.answer) << c.name;
    }
}

// Enter in a file dialog takes the file it offers; one that offers no name is left by cancelling.
TEST(FileDialogs, EnterTakesTheOfferedFileAndNothingWhenNoneIsOffered) {
    QTemporaryDir dir;
    for (const QString& offered : {QString("take.wav"), QString()}) {
        dlg::QtDialogs dialogs;
        dlg::CommonDialogState state;
        state.filter = "Wav File(*.wav)|*.wav";
        state.flags = 0x80004;
        state.initDir = dir.path();
        state.fileName = offered;
        // What the scripted dialogs take for Enter.
        const QString modelled = dlg::offeredFile(state);
        DialogDriver driver([](QFileDialog* d) {
            if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) QTest::keyClick(edit, Qt::Key_Return);
        });
        const bool accepted = dialogs.showOpen(nullptr, state);
        EXPECT_EQ(accepted, !offered.isEmpty()) << offered.toStdString();
        EXPECT_EQ(modelled, offered.isEmpty() ? QString() : dir.filePath(offered));
        if (accepted) {
            EXPECT_EQ(state.fileName, modelled);
        }
    }
}
