// The About window.
#include "moviedit/workspace/frmAbout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/Captions.h"
#include "moviedit/workspace/frmPaint.h"

namespace {

// A small film-strip picture, drawn rather than shipped.
QPixmap aboutPicture() {
    // Draws a 48 x 48 picture with no outlines (NoPen): a dark rounded body at (4, 8), five holes
    // along its top and five along its bottom at x = 8, 15, 22, 29 and 36, and a blue window in
    // the middle.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(4, 8, 40, 32, 4, 4);
    p.setBrush(Qt::white);
    for (int i = 0; i < 5; ++i) {
        p.drawRect(8 + i * 7, 11, 4, 3);
        p.drawRect(8 + i * 7, 34, 4, 3);
    }
    p.setBrush(QColor(90, 160, 220));
    p.drawRect(10, 17, 28, 14);
    return pm;
}

}  // namespace

// Every caption except Label3 and the button comes from the owner's interface table, so that table
// must already be loaded. All the widgets are parented to the dialog and are freed with it.
frmAbout::frmAbout(const frmPaint& owner, QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    // Item 22 is also the menu caption, whose access-key marker has no place in a title bar.
    setWindowTitle(captions::withoutMnemonic(owner.getInterfaceStr(kTextAbout)));
    auto* framed = new QFrame(this);
    framed->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* picture = new QLabel(framed);
    picture->setPixmap(aboutPicture());
    Label1 = new QLabel(owner.getInterfaceStr(kTextMainTitle), framed);
    Label1->setObjectName("Label1");
    QFont big = Label1->font();
    big.setBold(true);
    // Enlarges the title by 1.3 times, so a 10-point font becomes 13 points.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Label1->setFont(big);
    Label2 = new QLabel(owner.getInterfaceStr(kTextVersion), framed);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    Label3 = new QLabel(" Thank you for using this program.", framed);
    Label3->setObjectName("Label3");

    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    texts->addWidget(Label3);
    auto* inner = new QHBoxLayout(framed);
    // Keeps the picture at the top, and the stretch of 1 gives any extra width to the texts.
    inner->addWidget(picture, 0, Qt::AlignTop);
    inner->addLayout(texts, 1);

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    // As the default button it also takes Enter, which closes the dialog through accept().
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(framed);
    layout->addWidget(cmdOK, 0, Qt::AlignRight);
}
