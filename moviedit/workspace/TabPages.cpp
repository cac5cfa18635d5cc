// The main window's side of the tab strip: its set-up, the page captions and switching the pages.
#include <QGroupBox>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

void frmPaint::InitTabs() {
    LightTab1->lower();  // the pages laid over it stay visible
    LightTab1->setActiveTab(0);
    fraInputSource->hide();
    fraPreviewOutput->hide();
    fraConvert->hide();
    LightTab1_AfterTabChange(0);
}

void frmPaint::SetTabCaptions() {
    for (int i = 0; i < 3; ++i) LightTab1->setCaption(i, getInterfaceStr(kTextFirstTab + i));
}

void frmPaint::LightTab1_AfterTabChange(int tab) {
    if (tab > 3) return;
    QGroupBox* const pages[3] = {fraInputSource, fraPreviewOutput, fraConvert};
    for (int i = 0; i < 3; ++i)
        if (i != tab) pages[i]->hide();
    if (tab < 0 || tab > 2) return;
    const QRect area = LightTab1->geometry();
    QGroupBox* page = pages[tab];
    page->setGeometry(area.left() + toPixels(100), area.top() + toPixels(400), area.width() - toPixels(200),
                      area.height() - toPixels(500));
    page->show();
    page->raise();
    if (tab == 1 && m_frames.count() >= 1 && m_frames.firstThumb() >= 0) showFirstFramePreview();
}
