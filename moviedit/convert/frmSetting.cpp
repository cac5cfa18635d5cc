// The output presets window.
#include "moviedit/convert/frmSetting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/Captions.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/twips.h"

namespace {

QRect twipsRect(int left, int top, int width, int height) {
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}

}  // namespace

frmSetting::frmSetting(frmPaint& owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner) {
    setObjectName("frmSetting");
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    Form_Load();
}

frmSetting::~frmSetting() {
    Form_Unload();
}

void frmSetting::buildWindow() {
    setWindowTitle("Settings");
    setFixedSize(toPixels(3015), toPixels(3555));
    lblName = new QLabel(this);
    lblName->setGeometry(twipsRect(120, 120, 420, 195));
    txtName = new QLineEdit(this);
    txtName->setGeometry(twipsRect(840, 120, 2055, 285));
    lstName = new QListWidget(this);
    lstName->setGeometry(twipsRect(120, 480, 2775, 2010));
    cmdLoad = new QPushButton(this);
    cmdLoad->setGeometry(twipsRect(120, 2640, 1335, 375));
    cmdSave = new QPushButton(this);
    cmdSave->setGeometry(twipsRect(1560, 2640, 1335, 375));
    cmdDelete = new QPushButton(this);
    cmdDelete->setGeometry(twipsRect(120, 3120, 1335, 375));
    cmdCancel = new QPushButton(this);
    cmdCancel->setGeometry(twipsRect(1560, 3120, 1335, 375));
    for (QPushButton* b : {cmdLoad, cmdSave, cmdDelete, cmdCancel}) b->setAutoDefault(false);

    connect(cmdLoad, &QPushButton::clicked, this, &frmSetting::cmdLoad_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmSetting::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSetting::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetting::close);
    connect(lstName, &QListWidget::itemClicked, this, &frmSetting::lstName_Click);
}

void frmSetting::Form_Load() {
    const auto I = [this](int i) { return m_owner.getInterfaceStr(i); };
    setWindowTitle(captions::withoutMnemonic(I(kTextSettings)));
    lblName->setText(I(kTextPresetName) + ":");
    if (lblName->sizeHint().width() > lblName->width())
        lblName->resize(lblName->sizeHint().width(), lblName->height());
    cmdLoad->setText(I(kTextPresetLoad));
    cmdSave->setText(I(kTextPresetSave));
    cmdDelete->setText(I(kTextPresetDelete));
    cmdCancel->setText(I(kTextPresetCancel));

    // Disabling the owner disables its child windows too; this one must stay usable.
    m_owner.setEnabled(false);
    setEnabled(true);

    // A damaged file is reported; the presets before the damage are listed, and nothing is written to it.
    using State = videoini::FileContents::State;
    const videoini::FileContents file = videoini::readFile(m_owner.settingsFile());
    m_damaged = file.state == State::Damaged || file.state == State::Unreadable;
    m_tables = presets::readTables(file.lines.mid(0, file.soundLines));
    lstName->addItems(m_tables.names());
    if (m_damaged) m_owner.reportDamagedSettings();
}

void frmSetting::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    m_owner.setEnabled(true);
}

void frmSetting::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmSetting::reject() {
    close();
}

QString frmSetting::selectedName() const {
    const QListWidgetItem* item = lstName->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void frmSetting::LoadSetting(const QString& name) {
    const int slot = m_tables.findSlot(name, 0, presets::kSlotCount - 1);
    if (slot < 0) return;
    // Nothing selected finds the stored defaults; when none are stored there is nothing to load, and the
    // "no defaults" marker must not land in the audio box.
    if (slot == 0 && videoini::isNoDefaults(m_tables.presetAudioRate[0])) return;
    m_owner.ui().cmbAudioRate->setEditText(m_tables.presetAudioRate[slot]);
    m_owner.ui().cmbVideoRate->setEditText(m_tables.presetVideoRate[slot]);
    m_owner.ui().cmbOutputWidth->setEditText(m_tables.presetWidth[slot]);
    m_owner.ui().cmbOutputHeight->setEditText(m_tables.presetHeight[slot]);
    m_owner.ui().chkAspectRatio->setChecked(false);
}

bool frmSetting::SaveSetting(const QString& name, bool deleteIt) {
    const int style = dlg::OKOnly + dlg::Exclamation;
    if (m_damaged) {
        m_owner.reportDamagedSettings();
        return false;
    }
    // The slots hold 50 presets; 49 already make the list full, so a file never grows past what a later
    // opening can list.
    if (!deleteIt && m_tables.presetCount >= presets::kFullPresetCount) {
        m_owner.msgBox(m_owner.getErrorMsg(kErrorPresetListFull), style, m_owner.appTitle());
        return false;
    }
    if (!deleteIt && name.isEmpty()) {
        m_owner.msgBox(m_owner.getErrorMsg(kErrorPresetNameMissing), style, m_owner.appTitle());
        return false;
    }
    bool replace = false;
    if (!deleteIt) {
        bool refused = false;
        for (int i = 1; i <= m_tables.presetCount && i < presets::kSlotCount; ++i) {
            if (m_tables.presetNames[i] != name) continue;
            if (m_owner.msgBox(m_owner.getPrompt(kPromptReplacePreset), dlg::OKCancel, m_owner.appTitle()) ==
                dlg::OK) {
                replace = true;
                break;
            }
            refused = true;
        }
        if (refused) return false;
    }

    const QString path = m_owner.settingsFile();
    const QStringList preset = QStringList{name} + videoini::recordLines(m_owner.outputRecord());
    // A write that does not reach the disk whole leaves the file as it was and says so; the window stays.
    const auto notSaved = [&] {
        m_owner.msgBox(m_owner.getErrorMsg(kErrorSettingsNotSaved) + "\n\n" + QDir::toNativeSeparators(path),
                       style, m_owner.appTitle());
        return false;
    };
    if (deleteIt) {
        if (!videoini::writeLines(path, presets::rewrittenLines(m_tables, name))) return notSaved();
        for (int i = 1; i < m_tables.presetCount; ++i) {
            if (m_tables.presetNames[i] != name) continue;
            m_tables.presetNames[i].clear();
            UpdateList(name);
        }
        return true;
    }
    // A replaced preset moves to the end with the panel's values. One write, so a failure loses nothing;
    // a file without record 0 gets the "no defaults" line first.
    const bool written = replace || QFileInfo(path).size() == 0
                             ? videoini::writeLines(path, presets::rewrittenLines(m_tables, name) + preset)
                             : videoini::appendLines(path, preset);
    return written || notSaved();
}

void frmSetting::UpdateList(const QString& name) {
    for (int i = 0; i < lstName->count(); ++i) {
        if (lstName->item(i)->text() == name) {
            delete lstName->takeItem(i);
            return;
        }
    }
}

void frmSetting::cmdLoad_Click() {
    LoadSetting(selectedName());
    close();
}

void frmSetting::cmdSave_Click() {
    if (SaveSetting(txtName->text(), false)) close();
}

void frmSetting::cmdDelete_Click() {
    const QString name = selectedName();
    if (!name.isEmpty()) SaveSetting(name, true);
}

void frmSetting::lstName_Click() {
    txtName->setText(selectedName());
}

void frmPaint::showPresetsWindow() {
    // A window that has been closed is only waiting to be deleted; each opening reads the file anew.
    frmSetting* window = m_conversion.settingWindow();
    if (!window || !window->isVisible()) {
        window = new frmSetting(*this);
        m_conversion.setSettingWindow(window);
    }
    window->show();
}
