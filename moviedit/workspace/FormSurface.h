// The main window's own drawing surface (its client area): the thumbnail strip and its labels are
// drawn here, in twips, underneath the controls. A mouse release outside every control is reported
// through PictureBox::mouseUp in pixels; mouseUpTwips gives the same in twips.
#pragma once

#include "platform/picturebox.h"

class FormSurface : public PictureBox {
    Q_OBJECT
public:
    explicit FormSurface(QWidget* parent = nullptr);

    // Erases every drawing (controls are not affected).
    void cls();
    // Prints a text with its top-left corner at (x, y) twips in the window's font and text colour.
    void printText(int xTwips, int yTwips, const QString& text);
    // Draws a picture scaled into the rectangle given in twips.
    void paintPicture(const QImage& picture, double xTwips, double yTwips, double wTwips, double hTwips);

signals:
    void mouseUpTwips(int button, int shift, double xTwips, double yTwips);
    // The client area changed size; what was drawn outside the new size is gone.
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
