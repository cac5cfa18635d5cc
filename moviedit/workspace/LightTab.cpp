// LightTab layout rules and drawing; all coordinates are pixels.
#include "moviedit/workspace/LightTab.h"

#include <QFocusEvent>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/picturebox.h"

namespace {

// Caption lists are single strings with this character between entries.
const QChar Separator = QLatin1Char('|');

// Strip and highlight placement in the control.
constexpr int StripLeft = 3;
constexpr int StripTop = 2;
constexpr int StripHeight = 17;
// Where captions are printed: on the strip relative to the tab, on the highlight absolutely.
constexpr int StripTextIndent = 5;
constexpr int StripTextTop = 3;
constexpr int HighlightTextLeft = 9;
constexpr int HighlightTextTop = 4;
// The focus rectangle on the highlight: left, top and bottom fixed, right 3 in from the highlight's edge.
constexpr int FocusLeft = 4;
constexpr int FocusTop = 3;
constexpr int FocusBottom = 19;
constexpr int FocusRightInset = 3;

// The strip alone gets this fixed colour; the page and highlight use the palette's window colour.
const QColor StripBackColor(236, 233, 216);

}  // namespace

namespace lighttab {

// Example: a "Source", b "Edit", c "Output" gives
// Source|Edit|Output||Tab4|Tab5|Tab6|Tab7|Tab8|Tab9|, in which entry 3 and entry 10 are empty.
QString defaultCaption(const QString& a, const QString& b, const QString& c) {
    return a + "|" + b + "|" + c + "||" + "Tab4|Tab5|Tab6|Tab7|Tab8|Tab9|";
}

QString captionEntry(const QString& list, int n) {
    if (n < 0) return QString();
    return list.section(Separator, n, n);
}

// Example: list A|B, n 3, text X: the entries become A, B, empty, X, joined as A|B||X.
QString replaceCaptionEntry(const QString& list, int n, const QString& text) {
    if (n < 0) return list;
    QStringList entries = list.split(Separator);
    while (entries.size() <= n) entries.append(QString());
    entries[n] = text;
    return entries.join(Separator);
}

// Example: text widths 30.5 and 40 give widths 46 (45.5 rounds to even) and 55, lefts 2 and 48.
// Entries past count keep width 0 and, except entry 0, left 0.
TabGeometry layoutTabs(const std::vector<double>& textWidths) {
    TabGeometry geometry;
    const int count = std::min<int>(int(textWidths.size()), MaxTabs);
    for (int i = 0; i < count; ++i) {
        geometry.width[i] = int(std::nearbyint(textWidths[i] + TabPadding));
        if (i > 0) geometry.left[i] = geometry.left[i - 1] + geometry.width[i - 1];
    }
    return geometry;
}

// Example with lefts 2 and 48, widths 46 and 55: x 48 counts one left edge below it and gives tab
// 0, x 60 gives tab 1, x 103 (the last right edge) still gives tab 1, x 2 gives -1.
int pressedTab(const TabGeometry& geometry, int numberOfTabs, double x) {
    const int n = numberOfTabs;
    if (n < 1 || n > MaxTabs) return -1;
    if (x <= geometry.left[0] || x > geometry.left[n - 1] + geometry.width[n - 1]) return -1;
    int i = 0;
    while (i < n && geometry.left[i] < x) ++i;
    return i - 1;
}

// Two passes, k 0 and 1, draw a two-pixel edge: colours 0 and 1 (white, light grey) for the left
// side, corner and top, and colours 2 and 3 (black, dark) for the right corner and side, each pass
// one pixel further in.
std::vector<EdgeStroke> tabEdges(int left, int right, int innerHeight, int a, int b) {
    std::vector<EdgeStroke> strokes;
    for (int k = 0; k <= 1; ++k) {
        strokes.push_back({k, {{left + k, innerHeight - a}, {left + k, 2}, {left + 2, k}, {right - 2, k}}});
        strokes.push_back(
            {k + 2, {{right - 2, k + 1}, {right - 1 - k, 2}, {right - 1 - k, innerHeight - b}}});
    }
    return strokes;
}

// Pass i draws top-left in colour i - 1 and bottom-right in colour i + 1, one pixel further in
// each time.
std::vector<EdgeStroke> pageFrame(int width, int height) {
    std::vector<EdgeStroke> strokes;
    for (int i = 1; i <= 2; ++i) {
        strokes.push_back({i - 1, {{i, height - i}, {i, i + 18}, {width - i, i + 18}}});
        strokes.push_back({i + 1, {{width - i, i + 18}, {width - i, height - i}, {i, height - i}}});
    }
    return strokes;
}

}  // namespace lighttab

// m_defaultCaption is declared before m_captionList, so the list is initialised from an already
// built default.
LightTab::LightTab(const QString& a, const QString& b, const QString& c, QWidget* parent)
    : QWidget(parent),
      m_defaultCaption(lighttab::defaultCaption(a, b, c)),
      m_captionList(m_defaultCaption),
      m_page(new PictureBox(this)),
      m_strip(new PictureBox(this)),
      m_highlight(new PictureBox(this)) {
    setFocusPolicy(Qt::StrongFocus);
    // A small font keeps the captions inside the 17-pixel strip.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    // Read once here, so a later palette change does not recolour these backgrounds.
    const QColor menuColor = palette().color(QPalette::Window);
    for (PictureBox* box : {m_page, m_strip, m_highlight}) {
        box->setFocusPolicy(Qt::NoFocus);  // the control itself takes the focus
        box->surface().setFont(small);
    }
    m_page->surface().setBackColor(menuColor);
    m_strip->surface().setBackColor(StripBackColor);
    m_highlight->surface().setBackColor(menuColor);
    // Presses on the active tab go through to the strip, whose press rule handles every tab.
    m_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_strip, &PictureBox::mouseDown, this, [this](int, int, double x, double) { stripPressed(x); });
    // Draws the page, strip and highlight once before the first resize.
    layoutControl();
}

QString LightTab::Caption(int n) const {
    return lighttab::captionEntry(m_captionList, n);
}

void LightTab::setCaption(int n, const QString& text) {
    m_captionList = lighttab::replaceCaptionEntry(m_captionList, n, text);
    redrawTabs();
}

// The active tab falls back to 0 only when n is below its index; redrawTabs re-highlights without
// raising AfterTabChange.
void LightTab::setNumberOfTabs(int n) {
    if (n < m_activeTab) m_activeTab = 0;
    m_numberOfTabs = n;
    redrawTabs();
}

void LightTab::setActiveTab(int tab) {
    if (tab < 0 || tab >= lighttab::MaxTabs) return;  // only ten tabs exist
    m_activeTab = tab;
    highlight(tab, true);
}

void LightTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControl();
}

// toggleFocusRect flips m_focusShown, so the flag ends false here.
void LightTab::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Losing the focus takes the dotted rectangle away; gaining it leaves the drawing to the press.
    if (m_focusShown) toggleFocusRect();
}

// The edge colours are rebuilt at each layout, so colour 3 follows the palette's current dark
// colour.
void LightTab::layoutControl() {
    m_edgeColors = {QColor(255, 255, 255), QColor(0xE0, 0xE0, 0xE0), QColor(0, 0, 0),
                    palette().color(QPalette::Dark)};
    m_page->setGeometry(rect());
    m_strip->setGeometry(StripLeft, StripTop, width(), StripHeight);
    // Keeps the page under the strip and highlight, which share its area.
    m_page->lower();

    Surface& page = m_page->surface();
    page.cls();
    drawStrokes(page, lighttab::pageFrame(page.width(), page.height()));
    redrawTabs();
}

void LightTab::redrawTabs() {
    Surface& strip = m_strip->surface();
    strip.cls();
    // The count is clamped so a tab count set outside 0 .. 10 cannot index past the geometry
    // arrays.
    const int count = std::clamp(m_numberOfTabs, 0, lighttab::MaxTabs);
    std::vector<double> textWidths;
    for (int i = 0; i < count; ++i) textWidths.push_back(strip.textWidth(Caption(i)));
    m_geometry = lighttab::layoutTabs(textWidths);

    // With tab 0 active its left edges run from the strip's inner height; otherwise they start one
    // pixel higher.
    const int a = m_activeTab == 0 ? 0 : 1;
    for (int i = 0; i < count; ++i) {
        const int left = m_geometry.left[i];
        drawStrokes(strip, lighttab::tabEdges(left, left + m_geometry.width[i], strip.height(), a, 0));
        strip.setCurrentX(left + StripTextIndent);
        strip.setCurrentY(StripTextTop);
        strip.print(Caption(i));
    }
    // Redraws the active tab on top after every strip redraw, without raising the event.
    highlight(m_activeTab, false);
}

// Example: tab left 48, width 55, strip at y 2 and 17 high: the highlight covers x 47 to 107 and y
// 0 to 20, 61 by 21. It is hidden while being redrawn.
void LightTab::highlight(int tab, bool raiseEvent) {
    if (tab < 0 || tab >= lighttab::MaxTabs) return;
    m_highlight->hide();
    m_highlight->setGeometry(m_geometry.left[tab] - 1, m_strip->y() - 2, m_geometry.width[tab] + 6,
                             m_strip->height() + 4);
    Surface& surface = m_highlight->surface();
    surface.cls();
    // cls() has wiped any focus rectangle, so the flag is cleared to match.
    m_focusShown = false;
    const int a = m_activeTab == 0 ? 0 : 2;
    drawStrokes(surface, lighttab::tabEdges(0, surface.width(), surface.height(), a, 1));

    m_captionList = m_defaultCaption;
    surface.setCurrentX(HighlightTextLeft);
    surface.setCurrentY(HighlightTextTop);
    surface.print(Caption(tab));
    m_highlight->show();
    m_highlight->raise();
    if (raiseEvent) emit AfterTabChange(tab);
}

void LightTab::toggleFocusRect() {
    m_highlight->surface().drawFocusRect(FocusLeft, FocusTop, m_focusRight, FocusBottom);
    m_focusShown = !m_focusShown;
}

// A press on the active tab does not re-highlight it but still toggles the focus rectangle, so
// repeated presses show and hide it in turn.
void LightTab::stripPressed(double x) {
    const int tab = lighttab::pressedTab(m_geometry, m_numberOfTabs, x);
    if (tab < 0) return;
    if (tab != m_activeTab) {
        m_activeTab = tab;
        highlight(tab, true);
    }
    // Example: a highlight 61 wide puts the rectangle's right edge at 58.
    m_focusRight = m_highlight->width() - FocusRightInset;
    toggleFocusRect();
}

// Copy mode, width 1 and solid style are set each time so that earlier drawing state cannot change
// the edges; the foreground is left black for the captions printed afterwards.
void LightTab::drawStrokes(Surface& surface, const std::vector<lighttab::EdgeStroke>& strokes) const {
    surface.setDrawMode(DrawMode::Copy);
    surface.setDrawWidth(1);
    surface.setDrawStyle(DrawStyle::Solid);
    for (const lighttab::EdgeStroke& stroke : strokes) {
        surface.setForeColor(m_edgeColors[stroke.colorIndex]);
        surface.moveTo(stroke.points.front().x(), stroke.points.front().y());
        for (std::size_t i = 1; i < stroke.points.size(); ++i)
            surface.lineTo(stroke.points[i].x(), stroke.points[i].y());
    }
    surface.setForeColor(Qt::black);
}
