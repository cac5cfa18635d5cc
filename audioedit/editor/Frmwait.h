// The wait window shown, without blocking the main window, during opens, saves and encodes.
#pragma once

#include <QWidget>

class QLabel;
class QMovie;

namespace soundloft {

// The animation file in the application folder.
inline const QString kLoadingAnimation = QStringLiteral("loading.gif");

// The wait window's controls, child widgets of the window.
struct FrmwaitUi {
    QLabel* Animation1 = nullptr;
    QLabel* Label1 = nullptr;
};

class Frmwait : public QWidget, private FrmwaitUi {
    Q_OBJECT
public:
    explicit Frmwait(const QString& appDir, QWidget* parent = nullptr);
    ~Frmwait() override;

    QMovie* movie() const { return m_movie; }
    // The window's controls, for the code and tests that drive it from outside.
    FrmwaitUi& ui() { return *this; }
    const FrmwaitUi& ui() const { return *this; }

private:
    QMovie* m_movie = nullptr;  // owned by this window
};

}  // namespace soundloft
