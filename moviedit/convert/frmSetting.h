// The output presets window: named sets of output settings stored after record 0 of video.ini. It lists
// them and loads one into the conversion panel, saves the panel under a name, or deletes one.
#pragma once

#include <QDialog>

#include "moviedit/convert/PresetTables.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class frmPaint;

// The presets window's controls, owned by the window.
struct frmSettingUi {
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QListWidget* lstName = nullptr;
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;
};

class frmSetting : public QDialog, private frmSettingUi {
    Q_OBJECT
public:
    // Loads the window: reads video.ini and disables the main window until the window is unloaded.
    explicit frmSetting(frmPaint& owner);
    ~frmSetting() override;

    // Puts the four boxes of the named preset into the panel; an unknown name changes nothing.
    void LoadSetting(const QString& name);
    // Stores the panel under the name (new or replacing), or removes the named preset; true when the
    // file was written.
    bool SaveSetting(const QString& name, bool deleteIt);
    // Removes the first list entry equal to the name.
    void UpdateList(const QString& name);

    const presets::PresetTables& tables() const { return m_tables; }
    // The window's controls, for the code and tests that drive it from outside.
    frmSettingUi& ui() { return *this; }
    const frmSettingUi& ui() const { return *this; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape acts as Cancel

private:
    void buildWindow();
    void Form_Load();
    void Form_Unload();
    void cmdLoad_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void lstName_Click();
    QString selectedName() const;

    frmPaint& m_owner;
    presets::PresetTables m_tables;
    bool m_unloaded = false;
    bool m_damaged = false;  // video.ini cannot be read whole: it is never written from here
};
