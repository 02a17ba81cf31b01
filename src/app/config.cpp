/*
 * Runs the configuration window. The constructor builds the controls and wires them, `load` fills
 * them once from the settings store, and each control's handler keeps ConfigState, the stored
 * setting and other screens (through signals) in step. Most choose methods serve both the load and
 * the clicks: each ticks its own control with signals blocked, so the load replays a stored choice
 * as a click would. The exchange folder has its own path: typing stores and applies an accepted
 * folder at once, leaving the box settles it against m_committedExchangeText, and the scoring link
 * reports a missing folder once. `exitAndSave` stores the rest, appends a line to the results file
 * and hands over to the main screen.
 */
#include "app/config.h"

#include "app/configexit.h"
#include "app/configload.h"
#include "settings/configstate.h"
#include "app/configui.h"
#include "settings/settingsstore.h"
#include "common/clock.h"
#include "common/operatordialogs.h"
#include "common/paths.h"
#include "common/val.h"
#include "grid/transform.h"
#include "measure/exchangedirectory.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace {

// Sets an option or box as the load does, without it counting as a click:
// the load runs the choice itself.
void setChecked(QAbstractButton* button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

// Stored form of a check box: "1" when ticked, "0" when not. The load reads SCORIX, Loupe and
// automaticCapture back by comparing with "1".
QString checkValue(bool ticked)
{
    return ticked ? QStringLiteral("1") : QStringLiteral("0");
}

// Stored form of a flag, read back by comparing with "True". right2left and boxlineoff use it.
QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Pipe-separated pairs of caption and pattern, passed to the dialogs' openFile as they stand.
const QString findFilter =
    QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|Parameter Files (*.ipt)|*.ipt|");

} // namespace

Config::Config(Environment environment, QWidget* parent)
    : QMainWindow(parent)
    , m_env(std::move(environment))
    , m_ui(std::make_unique<ConfigUi>())
{
    setObjectName(QStringLiteral("Config"));
    setWindowTitle(QStringLiteral("System Configuration Parameters"));
    m_ui->setupUi(this);
    // The placeholder shows the default folder, which an empty box stands for.
    m_ui->QXIOPathName->setPlaceholderText(QDir::toNativeSeparators(m_env.exchangeDirectory));
    // Gives config.exchangeDirectory and QXIOLabel the default before any control is wired, so
    // both hold a value before `load` runs.
    applyExchangeFolder({});
    connectControls();
}

Config::~Config() = default;

void Config::connectControls()
{
    ConfigUi& ui = *m_ui;
    ConfigState& config = m_env.config;
    connect(ui.mnuExit, &QAction::triggered, this, &Config::exitAndSave);

    // The lambdas capture the ConfigState that m_env refers to and write it at every keystroke.
    // Nothing is stored here; the tournament name is stored on exit.
    connect(ui.TournamentName, &QLineEdit::textChanged, this,
            [&config](const QString& text) { config.tournamentName = text; });
    connect(ui.ResultsPathName, &QLineEdit::textChanged, this,
            [&config](const QString& text) { config.resultsFilePath = text; });
    // Told when the operator leaves the box empty, not at every keystroke
    // that empties it on the way to a new path.
    connect(ui.ResultsPathName, &QLineEdit::editingFinished, this, [this] {
        if (m_ui->ResultsPathName->text().isEmpty())
            m_env.dialogs.message(QStringLiteral("Enter valid path and filename for results file"));
    });
    connect(ui.CapturesPathName, &QLineEdit::textChanged, this,
            [&config](const QString& text) { config.capturesDirectory = text; });
    // Unlike the other path boxes, the set-up files folder is stored at every change. The load
    // blocks this box, so showing the stored value writes nothing back.
    connect(ui.SetupFilesPathName, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_env.config.setupFilesDirectory = text;
        m_env.settings.WriteSetting(QStringLiteral("SetupFiles"), text);
    });
    connect(ui.QXIOPathName, &QLineEdit::textChanged, this, [this](const QString& text) {
        // One of the station's own folders is never used, not even for a
        // moment; the operator is told on leaving the box.
        if (exchangeFolderRefusal(text))
            return;
        // Only text that is not refused gets here, so this handler never puts a station folder
        // into QXIOPath or config.exchangeDirectory.
        m_env.settings.WriteSetting(QStringLiteral("QXIOPath"), text);
        applyExchangeFolder(text);
    });
    // Leaving the box, by Tab or by clicking elsewhere, is where a refused folder is put back and
    // the operator told.
    connect(ui.QXIOPathName, &QLineEdit::editingFinished, this, &Config::settleExchangeFolder);
    connect(ui.btnFindQXIO, &QPushButton::clicked, this, [this] {
        // A chosen folder goes through setText, which has already run the textChanged handler
        // before settling. An empty choice leaves the text, and settling then just checks it
        // again.
        findDirectory(m_ui->QXIOPathName, QStringLiteral("Scoring exchange folder"));
        settleExchangeFolder();
    });
    // The chosen results file reaches config.resultsFilePath through the box's textChanged
    // handler. SkierNameFile has no handler and is only read on exit.
    connect(ui.btnFindResults, &QPushButton::clicked, this, [this] { findFile(m_ui->ResultsPathName); });
    connect(ui.btnFindNames, &QPushButton::clicked, this, [this] { findFile(m_ui->SkierNameFile); });
    connect(ui.btnFindCaptures, &QPushButton::clicked, this,
            [this] { findDirectory(m_ui->CapturesPathName, QStringLiteral("Captures path")); });
    connect(ui.btnFindSetupFiles, &QPushButton::clicked, this,
            [this] { findDirectory(m_ui->SetupFilesPathName, QStringLiteral("Setup files path")); });

    // clicked, not toggled: it fires for the operator's click and not for the setChecked calls
    // inside the choose methods, so no choice runs twice.
    connect(ui.Opt1Grid, &QRadioButton::clicked, this, [this] { chooseGridCount(1); });
    connect(ui.Opt2grid, &QRadioButton::clicked, this, [this] { chooseGridCount(2); });
    connect(ui.Opt3grid, &QRadioButton::clicked, this, [this] { chooseGridCount(3); });
    connect(ui.Barefoot_box, &QCheckBox::clicked, this, &Config::chooseBarefoot);
    connect(ui.SitSki_box, &QCheckBox::clicked, this, &Config::chooseSitSki);
    connect(ui.left_to_right_button, &QRadioButton::clicked, this, [this] { chooseDirection(false); });
    connect(ui.right_to_left_button, &QRadioButton::clicked, this, [this] { chooseDirection(true); });
    connect(ui.OptCircle, &QRadioButton::clicked, this, [this] { chooseMarker(true); });
    connect(ui.OptCross, &QRadioButton::clicked, this, [this] { chooseMarker(false); });
    connect(ui.white_color, &QRadioButton::clicked, this, [this] { chooseLabelColor(QStringLiteral("white")); });
    connect(ui.black_color, &QRadioButton::clicked, this, [this] { chooseLabelColor(QStringLiteral("black")); });
    connect(ui.yellow_color, &QRadioButton::clicked, this, [this] { chooseLabelColor(QStringLiteral("yellow")); });
    connect(ui.default_color, &QRadioButton::clicked, this,
            [this] { chooseLabelColor(QStringLiteral("default")); });
    connect(ui.line_control_check, &QCheckBox::clicked, this, &Config::chooseLineControl);
    connect(ui.SCORIX, &QCheckBox::clicked, this, &Config::chooseScoringLink);
    connect(ui.chkLoupe, &QCheckBox::clicked, this, &Config::chooseLoupe);
    // Restarts the magnifier without touching chkLoupe or the Loupe setting.
    connect(ui.cmdLoupe, &QPushButton::clicked, this, [this] { Q_EMIT magnifierChosen(true); });
    connect(ui.chkAutomatic, &QCheckBox::clicked, this, [this](bool ticked) {
        // The setting is written here and not in chooseAutomatic, so the load, which calls
        // chooseAutomatic directly, writes nothing back.
        m_env.settings.WriteSetting(QStringLiteral("automaticCapture"), checkValue(ticked));
        chooseAutomatic(ticked);
    });
    // valueChanged also fires for setValue, which is why the load blocks this box while filling
    // it.
    connect(ui.prerollSeconds, &QSpinBox::valueChanged, this, [this](int seconds) {
        m_env.settings.WriteSetting(QStringLiteral("prerollSeconds"), QString::number(seconds));
        choosePreroll(seconds);
    });

    // Each save option writes its key and nothing else: the mode read at
    // the load stays in force until the next start.
    const auto saveOption = [this](QRadioButton* button, const char* key, const char* value) {
        // key and value point at string literals, which last for the whole program, so capturing
        // the pointers is enough.
        connect(button, &QRadioButton::clicked, this, [this, key, value] {
            m_env.settings.WriteSetting(QString::fromLatin1(key), QString::fromLatin1(value));
        });
    };
    saveOption(ui.OptPictureAsk, "PictureSave", "Ask");
    saveOption(ui.OptPictureNoSave, "PictureSave", "NoSave");
    saveOption(ui.OptPictureSave, "PictureSave", "Save");
    saveOption(ui.OptVideoAsk, "VideoSave", "Ask");
    saveOption(ui.OptVideoNoSave, "VideoSave", "NoSave");
    saveOption(ui.OptVideoSave, "VideoSave", "Save");
}

void Config::load()
{
    ConfigUi& ui = *m_ui;
    ConfigState& config = m_env.config;
    SettingsStore& settings = m_env.settings;

    ui.TournamentName->setText(settings.ReadSetting(QStringLiteral("TournamentName")));
    // Also when the stored name is the box's own "Default", which sets no
    // new text.
    config.tournamentName = ui.TournamentName->text();
    // Not blocked: setText runs the textChanged handler, which sets config.resultsFilePath to the
    // dated name beside the video folder, for today's date.
    ui.ResultsPathName->setText(ResultsFilePathFor(m_env.videoDirectoryText(), m_env.clock.now().date()));
    // Also not blocked, so config.capturesDirectory follows the handler; the explicit assignment
    // below gives the same value.
    ui.CapturesPathName->setText(config.videoDirectory);
    {
        // Shown as stored: the load does not write SetupFiles back. Never
        // chosen, grids go beside the videos, so the first grid of a new
        // station can be saved at all.
        const QSignalBlocker blocker(ui.SetupFilesPathName);
        const QString stored = settings.ReadSetting(QStringLiteral("SetupFiles"));
        ui.SetupFilesPathName->setText(stored.isEmpty() ? config.videoDirectory : stored);
    }
    // The handler was blocked, so ConfigState is set here by hand.
    config.setupFilesDirectory = ui.SetupFilesPathName->text();
    config.capturesDirectory = ui.CapturesPathName->text();
    config.pictureExtension = QStringLiteral(".bmp");
    config.pictureFormatCode = QStringLiteral("1");

    // Stores labelcolor and tells the measurement screen, as a click on the colour would.
    chooseLabelColor(LabelColorFromSettings(settings));
    config.captureSourceType = QStringLiteral("Generic");
    // With no stored value the text is "0", which GridCountFromSetting turns into 1 grid;
    // chooseGridCount then stores "1".
    chooseGridCount(GridCountFromSetting(settings.ReadSetting(QStringLiteral("grids"), QStringLiteral("0"))));
    // Sent after chooseGridCount, so the main screen's grid rows already match the count when the
    // grids are reloaded.
    Q_EMIT gridsToReload();

    // Only an exact "True" means right to left; anything else, including no value, is left to
    // right. The choice is then written back as "True" or "False".
    chooseDirection(settings.ReadSetting(QStringLiteral("right2left"), QStringLiteral("False"))
                    == QLatin1String("True"));
    // Inverted: a ticked box means line control on, stored as boxlineoff "False"; a stored "True"
    // leaves it unticked.
    chooseLineControl(settings.ReadSetting(QStringLiteral("boxlineoff"), QStringLiteral("False"))
                      != QLatin1String("True"));
    switch (TournamentTypeFromSetting(settings.ReadSetting(QStringLiteral("tournamentType")))) {
    case TournamentType::Barefoot:
        chooseBarefoot(true);
        break;
    case TournamentType::SitSki:
        chooseSitSki(true);
        break;
    // Neither choose method runs, so both boxes keep the unticked state they were created with and
    // no tournamentType is written.
    case TournamentType::Normal:
        break;
    }
    {
        // Shown as stored; the load writes nothing.
        const QSignalBlocker blocker(ui.QXIOPathName);
        ui.QXIOPathName->setText(settings.ReadSetting(QStringLiteral("QXIOPath")));
    }
    // A stored folder that is one of the station's own (stored before such
    // folders were refused, or a folder moved since) gives way to the default.
    if (const auto refusal = exchangeFolderRefusal(ui.QXIOPathName->text())) {
        const QSignalBlocker blocker(ui.QXIOPathName);
        // Cleared with signals blocked, so the stored QXIOPath is kept as it was.
        ui.QXIOPathName->clear();
        applyExchangeFolder({});
        // The reason is worked out again from the stored value, because the box is now empty.
        m_env.dialogs.message(*exchangeFolderRefusal(settings.ReadSetting(QStringLiteral("QXIOPath"))), {},
                              OperatorDialogs::Icon::Warning);
    }
    // The text that settleExchangeFolder puts a later refused text back to.
    m_committedExchangeText = ui.QXIOPathName->text();
    // Needed because the blocked setText skipped the handler that applies the folder.
    applyExchangeFolder(ui.QXIOPathName->text());
    // Runs after the folder is applied, because chooseScoringLink ends in checkExchangeFolder,
    // which checks config.exchangeDirectory.
    chooseScoringLink(settings.ReadSetting(QStringLiteral("SCORIX"), QStringLiteral("0")) == QLatin1String("1"));
    // The loupe is only switched on here. Otherwise chkLoupe stays unticked and no magnifierChosen
    // goes out.
    if (settings.ReadSetting(QStringLiteral("Loupe"), QStringLiteral("0")) == QLatin1String("1"))
        chooseLoupe(true);

    {
        // Shown as stored, within the box's range; the load writes nothing.
        const QSignalBlocker blocker(ui.prerollSeconds);
        const double stored = Val(settings.ReadSetting(QStringLiteral("prerollSeconds"), QStringLiteral("0")));
        // The box takes 0 to 3: a stored 5 shows as 3, a negative as 0, and the int conversion
        // cuts a fraction toward zero.
        ui.prerollSeconds->setValue(int(std::clamp(stored, 0.0, 3.0)));
    }
    // Run by hand because the box was blocked; it passes the value the box actually shows, after
    // the clamp.
    choosePreroll(ui.prerollSeconds->value());
    {
        const QSignalBlocker blocker(ui.chkAutomatic);
        ui.chkAutomatic->setChecked(settings.ReadSetting(QStringLiteral("automaticCapture"), QStringLiteral("0"))
                                    == QLatin1String("1"));
    }
    chooseAutomatic(ui.chkAutomatic->isChecked());

    Q_EMIT measureScreenNeeded();
    // Any stored value but "cross", including none, selects the circle.
    chooseMarker(settings.ReadSetting(QStringLiteral("buoymarker")) != QLatin1String("cross"));
    Q_EMIT setupScreenNeeded();

    config.pictureSaveMode = SaveModeFromSetting(settings.ReadSetting(QStringLiteral("PictureSave")));
    config.videoSaveMode = SaveModeFromSetting(settings.ReadSetting(QStringLiteral("VideoSave")));
    const auto selectSaveMode = [](const QString& mode, QRadioButton* ask, QRadioButton* never, QRadioButton* always) {
        // Anything but "Save" or "NoSave" ticks the Ask option of that set.
        setChecked(mode == QLatin1String("Save") ? always : mode == QLatin1String("NoSave") ? never : ask, true);
    };
    selectSaveMode(config.pictureSaveMode, ui.OptPictureAsk, ui.OptPictureNoSave, ui.OptPictureSave);
    selectSaveMode(config.videoSaveMode, ui.OptVideoAsk, ui.OptVideoNoSave, ui.OptVideoSave);
    // Written back so that a missing or unknown mode is stored as "Ask" from the load on.
    settings.WriteSetting(QStringLiteral("PictureSave"), config.pictureSaveMode);
    settings.WriteSetting(QStringLiteral("VideoSave"), config.videoSaveMode);
}

void Config::chooseGridCount(int gridCount)
{
    ConfigUi& ui = *m_ui;
    // Any count but 2 or 3 ticks the 1 option, yet the count is stored and signalled as given. The
    // load only passes 1, 2 or 3.
    setChecked(gridCount == 3 ? ui.Opt3grid : gridCount == 2 ? ui.Opt2grid : ui.Opt1Grid, true);
    m_env.config.gridCount = gridCount;
    m_env.settings.WriteSetting(QStringLiteral("grids"), QString::number(gridCount));
    Q_EMIT gridCountChosen(gridCount);
}

void Config::chooseBarefoot(bool ticked)
{
    setChecked(m_ui->Barefoot_box, ticked);
    // Set before the sit-ski box is cleared. The updateTournamentType inside chooseSitSki(false)
    // then sees barefootMode true and does not overwrite "barefoot" with "normal".
    m_env.config.barefootMode = ticked;
    if (ticked) {
        m_env.settings.WriteSetting(QStringLiteral("tournamentType"), QStringLiteral("barefoot"));
        // chooseSitSki(false) does not call back here, since only a tick clears the other box.
        if (m_ui->SitSki_box->isChecked())
            chooseSitSki(false);
    }
    // Unticking the only ticked box ends with "normal" stored. When the other box was cleared,
    // measureConfigurationChanged goes out twice for one click.
    updateTournamentType();
}

void Config::chooseSitSki(bool ticked)
{
    setChecked(m_ui->SitSki_box, ticked);
    m_env.config.sitSkiMode = ticked;
    if (ticked) {
        m_env.settings.WriteSetting(QStringLiteral("tournamentType"), QStringLiteral("sitski"));
        if (m_ui->Barefoot_box->isChecked())
            chooseBarefoot(false);
    }
    updateTournamentType();
}

void Config::updateTournamentType()
{
    const ConfigState& config = m_env.config;
    // "normal" is written only when neither mode is on; a ticked mode has already stored its own
    // name.
    if (!config.barefootMode && !config.sitSkiMode)
        m_env.settings.WriteSetting(QStringLiteral("tournamentType"), QStringLiteral("normal"));
    Q_EMIT measureConfigurationChanged();
}

void Config::chooseDirection(bool rightToLeft)
{
    setChecked(rightToLeft ? m_ui->right_to_left_button : m_ui->left_to_right_button, true);
    m_env.config.rightToLeft = rightToLeft;
    m_env.settings.WriteSetting(QStringLiteral("right2left"), trueFalse(rightToLeft));
}

void Config::chooseMarker(bool circle)
{
    setChecked(circle ? m_ui->OptCircle : m_ui->OptCross, true);
    const QString marker = circle ? QStringLiteral("circle") : QStringLiteral("cross");
    m_env.config.buoyMarker = marker;
    m_env.settings.WriteSetting(QStringLiteral("buoymarker"), marker);
}

void Config::chooseLabelColor(const QString& name)
{
    ConfigUi& ui = *m_ui;
    // Any name but white, black or yellow ticks Default, yet the name is kept and stored as given.
    QRadioButton* button = name == QLatin1String("white")  ? ui.white_color
        : name == QLatin1String("black")                   ? ui.black_color
        : name == QLatin1String("yellow")                  ? ui.yellow_color
                                                           : ui.default_color;
    setChecked(button, true);
    m_env.config.labelColorName = name;
    m_env.settings.WriteSetting(QStringLiteral("labelcolor"), name);
    Q_EMIT measureConfigurationChanged();
}

void Config::chooseLineControl(bool ticked)
{
    setChecked(m_ui->line_control_check, ticked);
    m_env.config.boxLineOff = !ticked;
    m_env.settings.WriteSetting(QStringLiteral("boxlineoff"), trueFalse(!ticked));
}

void Config::chooseScoringLink(bool ticked)
{
    setChecked(m_ui->SCORIX, ticked);
    // The caution label is shown only while the link is ticked.
    m_ui->QXIOLabel->setVisible(ticked);
    m_env.settings.WriteSetting(QStringLiteral("SCORIX"), checkValue(ticked));
    // Ticking checks the folder at once; unticking returns early inside checkExchangeFolder.
    checkExchangeFolder();
}

void Config::applyExchangeFolder(const QString& text)
{
    // Blank or whitespace-only text means the default; any other text is used trimmed, so "
    // /data/x " becomes "/data/x".
    const QString folder = text.trimmed().isEmpty() ? m_env.exchangeDirectory : text.trimmed();
    m_env.config.exchangeDirectory = folder;
    // Name the folder the link really uses on this station.
    m_ui->QXIOLabel->setText(QStringLiteral("Caution, SCORIX requires QXIO directory to exist")
                             + (folder.isEmpty() ? QString() : QLatin1Char('\n') + QDir::toNativeSeparators(folder)));
}

std::optional<QString> Config::exchangeFolderRefusal(const QString& text) const
{
    // The default is the scoring system's own; only a folder the operator
    // names can be one of the station's.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const ConfigState& config = m_env.config;
    // Compared with the three station folders as ConfigState holds them now. A folder accepted
    // earlier can therefore be refused later, after one of them changes.
    return ExchangeFolderRefusal(text.trimmed(),
                                 {{QStringLiteral("video folder"), config.videoDirectory},
                                  {QStringLiteral("captures folder"), config.capturesDirectory},
                                  {QStringLiteral("set-up files folder"), config.setupFilesDirectory}},
                                 config.exchangeDirectory);
}

void Config::settleExchangeFolder()
{
    const QString text = m_ui->QXIOPathName->text();
    if (exchangeFolderRefusal(text)) {
        // Put back first: the box loses the focus to the message, which
        // leaves it again. The message is worded after it, so that it names
        // the folder the link keeps, not one the box held while typing.
        m_ui->QXIOPathName->setText(m_committedExchangeText);
        m_env.dialogs.message(*exchangeFolderRefusal(text), {}, OperatorDialogs::Icon::Warning);
        return;
    }
    // Accepted: this is the text a later refused one is put back to.
    m_committedExchangeText = text;
    checkExchangeFolder();
}

void Config::checkExchangeFolder()
{
    const QString folder = m_env.config.exchangeDirectory;
    // Quiet when the link is off, the folder is empty, it exists, or it was already reported while
    // this window lives.
    if (!m_ui->SCORIX->isChecked() || folder.isEmpty() || PathExistsByKind(folder, 1)
        || m_toldMissingFolders.contains(folder))
        return;
    // Remembered before the message is shown, so each folder is reported at most once.
    m_toldMissingFolders << folder;
    m_env.dialogs.message(ExchangeFolderMissingMessage(QDir::toNativeSeparators(folder)), {},
                          OperatorDialogs::Icon::Warning);
}

void Config::chooseLoupe(bool ticked)
{
    setChecked(m_ui->chkLoupe, ticked);
    m_env.settings.WriteSetting(QStringLiteral("Loupe"), checkValue(ticked));
    Q_EMIT magnifierChosen(ticked);
}

void Config::choosePreroll(int seconds)
{
    m_env.config.prerollSeconds = seconds;
    Q_EMIT prerollChosen(seconds);
}

void Config::chooseAutomatic(bool on)
{
    m_env.config.automaticCapture = on;
    Q_EMIT automaticChosen(on);
}

void Config::findFile(QLineEdit* box)
{
    // Opens in the station's data folder. An empty result leaves the box as it was.
    const QString chosen = m_env.dialogs.openFile(m_env.folders.dataDirectory, findFilter, 2);
    if (!chosen.isEmpty())
        box->setText(QDir::toNativeSeparators(chosen));
}

void Config::findDirectory(QLineEdit* box, const QString& title)
{
    // Starts from the folder in the box, or from the video folder when the box is blank.
    const QString start = box->text().trimmed().isEmpty() ? m_env.config.videoDirectory : box->text().trimmed();
    const QString chosen = m_env.dialogs.chooseDirectory(start, title);
    if (!chosen.isEmpty())
        box->setText(QDir::toNativeSeparators(chosen));
}

void Config::exitAndSave()
{
    ConfigState& config = m_env.config;
    // The captures or set-up files folder may have been changed to the
    // exchange folder since it was chosen.
    if (const QString named = m_ui->QXIOPathName->text(); exchangeFolderRefusal(named)) {
        // Not blocked: the textChanged handler stores an empty QXIOPath and switches
        // config.exchangeDirectory to the default.
        m_ui->QXIOPathName->clear(); // the default from now on
        m_committedExchangeText.clear();
        m_env.dialogs.message(*exchangeFolderRefusal(named), {}, OperatorDialogs::Icon::Warning);
    }
    m_env.settings.WriteSetting(QStringLiteral("TournamentName"), m_ui->TournamentName->text());
    m_env.settings.WriteSetting(QStringLiteral("labelcolor"), config.labelColorName);

    // Not blocked, so the box's textChanged handler copies the separator-ended directory into
    // config.capturesDirectory.
    m_ui->CapturesPathName->setText(CapturesDirectoryWithSeparator(config.capturesDirectory));
    // hide and not close: close would run closeEvent and so exitAndSave again.
    hide();
    m_env.folders.enterDataDirectory();

    // An empty path is only reported. A path that cannot be appended to gives a warning with the
    // error's description, and the exit carries on either way.
    if (config.resultsFilePath.isEmpty()) {
        m_env.dialogs.message(QStringLiteral("Enter valid path and filename for results file"));
    } else if (const auto appended = AppendLines(
                   config.resultsFilePath, {NewConfigurationLine(m_env.clock.now(), config.tournamentName)});
               !appended) {
        m_env.dialogs.message(QStringLiteral("The new configuration was not written to the results file. ")
                                  + appended.error().describe(QStringLiteral("Cannot write")),
                              {}, OperatorDialogs::Icon::Warning);
    }
    // Read after the results line is written; a blank SkierNameFile sends nothing.
    loadSkierNameFile();
    // The capture screen learns about the scoring name before the main screen is asked for.
    Q_EMIT scoringNameOffered(m_ui->SCORIX->isChecked());
    Q_EMIT mainScreenRequested();
}

void Config::loadSkierNameFile()
{
    const QString path = m_ui->SkierNameFile->text();
    // No file named: no signal, so the measurement screen's list stays as it was.
    if (path.isEmpty())
        return;
    const auto names = ReadSkierNameFile(path);
    if (!names) {
        // A failed read empties the list before the operator is told.
        Q_EMIT skierNamesLoaded({});
        m_env.dialogs.message(NamesNotLoadedMessage());
        return;
    }
    Q_EMIT skierNamesLoaded(*names);
}

void Config::closeEvent(QCloseEvent* event)
{
    // Ignored so the window is not closed; exitAndSave hides it instead and asks for the main
    // screen.
    event->ignore();
    exitAndSave();
}
