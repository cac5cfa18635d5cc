// LightTab: the self-drawn tab strip of the movie editor's left column. Inactive tabs are drawn on a strip,
// the active one on a floating highlight over it, and the page frame on the control's own surface.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

class PictureBox;
class Surface;

// Layout rules of the tab strip, free of widgets.
namespace lighttab {

constexpr int MaxTabs = 10;
constexpr int DefaultNumberOfTabs = 4;
constexpr int FirstTabLeft = 2;
// A tab is its caption's text width plus this many pixels wide.
constexpr int TabPadding = 15;

// The default caption list: A|B|C, an empty entry, Tab4 to Tab9 and an empty last entry (eleven in all).
QString defaultCaption(const QString& a, const QString& b, const QString& c);
// Entry n of a "|"-separated caption list; empty when there is no such entry.
QString captionEntry(const QString& list, int n);
// The list with entry n replaced; a list too short for n is first lengthened with empty entries.
QString replaceCaptionEntry(const QString& list, int n, const QString& text);

struct TabGeometry {
    std::array<int, MaxTabs> left{FirstTabLeft};
    std::array<int, MaxTabs> width{};
};
// Tabs side by side from x 2 of the strip, each its text width + 15 rounded (halves to even); at most
// MaxTabs widths are used.
TabGeometry layoutTabs(const std::vector<double>& textWidths);
// The tab a press at x selects, or -1: nothing left of or on the first tab's left edge, nothing right of
// the last tab, and a press exactly on a tab's left edge belongs to the tab before it.
int pressedTab(const TabGeometry& geometry, int numberOfTabs, double x);

// One move-to followed by line-to's in one of the four edge colours.
struct EdgeStroke {
    int colorIndex;
    std::vector<QPoint> points;
};
// The three-dimensional edges of a tab from x left to x right on a surface of inner height innerHeight;
// the left edge starts innerHeight - a above the top, the right edge ends at innerHeight - b.
std::vector<EdgeStroke> tabEdges(int left, int right, int innerHeight, int a, int b);
// The two-pixel raised frame of the page area, its top edge at y 19 and 20.
std::vector<EdgeStroke> pageFrame(int width, int height);

}  // namespace lighttab

class LightTab : public QWidget {
    Q_OBJECT
public:
    // a, b and c are the default captions of the first three tabs, read from the language file.
    LightTab(const QString& a, const QString& b, const QString& c, QWidget* parent = nullptr);

    QString Caption(int n) const;
    // Lasts only until the next highlight, which puts the default captions back.
    void setCaption(int n, const QString& text);
    int NumberOfTabs() const { return m_numberOfTabs; }
    void setNumberOfTabs(int n);
    int ActiveTab() const { return m_activeTab; }
    // Always raises AfterTabChange, also for the tab already active.
    void setActiveTab(int tab);

    const QString& defaultCaption() const { return m_defaultCaption; }
    const lighttab::TabGeometry& tabGeometry() const { return m_geometry; }
    PictureBox* TabStrip() const { return m_strip; }
    PictureBox* HighlightTab() const { return m_highlight; }

signals:
    void AfterTabChange(int tab);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void layoutControl();
    void redrawTabs();
    void highlight(int tab, bool raiseEvent);
    void toggleFocusRect();
    void stripPressed(double x);
    void drawStrokes(Surface& surface, const std::vector<lighttab::EdgeStroke>& strokes) const;

    QString m_defaultCaption;
    QString m_captionList;
    int m_numberOfTabs = lighttab::DefaultNumberOfTabs;
    int m_activeTab = 0;
    lighttab::TabGeometry m_geometry;
    int m_focusRight = 0;
    bool m_focusShown = false;
    std::array<QColor, 4> m_edgeColors;
    // Children owned by this widget.
    PictureBox* m_page = nullptr;
    PictureBox* m_strip = nullptr;
    PictureBox* m_highlight = nullptr;
};
