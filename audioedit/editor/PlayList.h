// The segment list: its items (held by the list box the user sees, so that the two never disagree), the
// list file behind each item, the index of the next item to play, and the join of all items into one file.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>

#include "audioedit/editor/EditorFiles.h"
#include "audioedit/editor/ListRules.h"

class QListWidget;

namespace soundloft {

class PlayList {
public:
    PlayList(QListWidget& items, const EditorFiles& files);

    QStringList names() const;
    QString nameAt(int row) const;
    int count() const;
    // The selected item; -1 when none is.
    int selected() const;
    // What an answer to the name question leads to.
    NameCheck checkName(const QString& answer) const;
    // An item's list file; "" for a name that would reach outside the list folder.
    QString fileOf(const QString& name) const;
    void add(const QString& name);
    // Moves the selected item one place and keeps it selected; false when it cannot move that way.
    bool moveSelected(bool up);
    // Deletes the named item's list file and removes the item at row, unless the list changed meanwhile.
    void remove(int row, const QString& name);
    // Removes every item from the last to the first, letting the window process its messages between
    // items, and deletes their list files (only those that exist when onlyExisting), except a file that
    // lies where keep does.
    void clear(bool onlyExisting, const QString& keep = QString());
    ListButtonStates buttonStates() const;

    // ---- playback, one item after another ----
    int playIndex() const { return m_playIndex; }
    // Playback runs from the selected item on.
    void startPlaying() { m_playIndex = selected(); }
    // The item to play now, selected in the list and stepped past; -1 once playback has passed the end.
    int takeNext();
    // Playback is over: a Done that still arrives then ends it instead of starting an item.
    void stopPlaying() { m_playIndex = count(); }

    // Whether the encode that runs now is a join of the list: only the end of that one offers to delete the
    // list. take...() reads it and clears it for the next encode.
    void setJoinEncoding(bool join) { m_joinEncoding = join; }
    bool takeJoinEncoding() { return std::exchange(m_joinEncoding, false); }

    // Joins every list file in list order into target. Empty when done, else which item failed and why;
    // the target is then as it was.
    QString join(const QString& target) const;

private:
    QListWidget& m_items;
    QString m_folder;
    QStringList m_reserved;
    int m_playIndex = 0;
    bool m_joinEncoding = false;
};

}  // namespace soundloft
