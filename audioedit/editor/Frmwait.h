// The wait window shown, without blocking the main window, during opens, saves and encodes.
#pragma once

#include <QWidget>

class QLabel;
class QMovie;

namespace soundloft {

// The animation file in the application folder.
inline const QString kLoadingAnimation = QStringLiteral("loading.gif");

class Frmwait : public QWidget {
    Q_OBJECT
public:
    explicit Frmwait(const QString& appDir, QWidget* parent = nullptr);
    ~Frmwait() override;

    QLabel* Animation1 = nullptr;  // child widget
    QLabel* Label1 = nullptr;      // child widget
    QMovie* movie() const { return m_movie; }

private:
    QMovie* m_movie = nullptr;  // owned by this window
};

}  // namespace soundloft
