/*
 * Tests, through the running Rampscope program, that the configuration screen writes each setting
 * to the settings store as soon as its control changes, and reads it back into the boxes and the
 * configuration at the next start. They also check that these values reach the measurement, grid
 * set-up and main screens. The ConfigScreen fixture builds a temporary folder tree, a settings
 * file, scripted operator dialogs and a fixed clock, then starts the program as an operator would,
 * ending on the configuration screen. Calling start() again rebuilds the program from the same
 * stored settings, which is how each reload is checked. GridReadiness adds a solved tower grid and
 * a helper that presses buttons or menu items. A last test checks the skier picker on its own.
 */
#include "app/config.h"
#include "app/configexit.h"
#include "settings/configstate.h"
#include "app/frmmanual.h"
#include "app/frmselectskier.h"
#include "app/mainform.h"
#include "app/rampscope.h"
#include "settings/settingsstore.h"
#include "common/clock.h"
#include "measure/exchangedirectory.h"
#include "measure/measure.h"
#include "setup_screen/grid_setup.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"
#include "support/towergridfiles.h"
#include "video/frmsetstart.h"
#include "widgets/picturecanvas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Answer = OperatorDialogs::Answer;

class ConfigScreen : public ::testing::Test {
protected:
    // Declared first because every path member below is built from it during member
    // initialisation, which runs in declaration order.
    QTemporaryDir dir;
    QString videoDir = dir.filePath(QStringLiteral("videos"));
    QString setupDir = dir.filePath(QStringLiteral("setups"));
    // SetUp stores this as QXIOPath, so the program exchanges files inside the temporary folder.
    QString exchangeDir = dir.filePath(QStringLiteral("exchange")); // never the station's own /qxio
    // Its dataDirectory is created in SetUp and is where the skier-name file dialog is expected to
    // open.
    StationFolders folders{dir.filePath(QStringLiteral("appdata")), {}};
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    ScriptedDialogs dialogs;
    // A fixed time keeps the results file name and its New Configuration line the same on every
    // run.
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(21, 5, 9))};
    // Held by pointer so start() can destroy the program and build a new one on the same store,
    // dialogs, clock and folders.
    std::unique_ptr<Rampscope> app;

    void SetUp() override
    {
        // The folders exist before the first start so the paths stored below point at real
        // directories.
        for (const QString& path : {videoDir, setupDir, exchangeDir, folders.dataDirectory})
            ASSERT_TRUE(QDir().mkpath(path));
        // Written before start() so the first start already reads them.
        settings.WriteSetting(QStringLiteral("logpath"), videoDir);
        settings.WriteSetting(QStringLiteral("QXIOPath"), exchangeDir);
        start();
    }

    // A start-up as at the lake: no emergency reset, ended on the
    // configuration screen.
    void start()
    {
        // The old program is destroyed before the new one is built, so two instances never share
        // the store and dialogs at once.
        app.reset();
        app = std::make_unique<Rampscope>(settings, dialogs, clock, folders);
        // Queued before start(), so a reset question, if asked, is declined.
        dialogs.answer(Answer::No);
        ASSERT_TRUE(app->start());
        // Cleared so that each test sees only the dialogs its own steps raise.
        dialogs.clear();
    }

    template <typename T>
    T* configControl(const char* name)
    {
        // Looked up by object name; a missing control is reported by name through EXPECT_NE, and
        // null is still returned.
        T* control = app->configScreen().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void click(const char* name) { configControl<QAbstractButton>(name)->click(); }
    // Triggering the exit menu item runs the save-and-leave path, as the operator's menu choice
    // does.
    void exitAndSave() { configControl<QAction>("mnuExit")->trigger(); }
    // The "<unset>" default tells a key never written apart from one written empty.
    QString setting(const char* key) { return settings.ReadSetting(QString::fromLatin1(key), QStringLiteral("<unset>")); }
    QWidget* measureControl(const char* name)
    {
        return app->measure().findChild<QWidget*>(QString::fromLatin1(name));
    }
};

TEST_F(ConfigScreen, PrerollSecondsWrittenAtOnceAndReadAtTheLoad)
{
    // On a fresh store the box, and the capture it drives, both start at zero.
    EXPECT_EQ(configControl<QSpinBox>("prerollSeconds")->value(), 0);
    EXPECT_EQ(app->capture().prerollSeconds(), 0);
    configControl<QSpinBox>("prerollSeconds")->setValue(2);
    EXPECT_EQ(setting("prerollSeconds"), QStringLiteral("2"));
    EXPECT_EQ(app->capture().prerollSeconds(), 2);

    const struct {
        const char* stored; // nullptr: what the box wrote above
        int loaded;
    } cases[] = {{nullptr, 2}, {"7", 3}, {"abc", 0}, {"-1", 0}};
    for (const auto& c : cases) {
        // A null entry leaves the store as the spin box wrote it, so the first round checks the
        // plain round trip of 2.
        if (c.stored)
            settings.WriteSetting(QStringLiteral("prerollSeconds"), QString::fromLatin1(c.stored));
        // Each round restarts, so the value comes from the load alone and must agree in the box,
        // the configuration and the capture.
        start();
        EXPECT_EQ(configControl<QSpinBox>("prerollSeconds")->value(), c.loaded) << c.stored;
        EXPECT_EQ(app->config().prerollSeconds, c.loaded);
        EXPECT_EQ(app->capture().prerollSeconds(), c.loaded);
    }
}

TEST_F(ConfigScreen, EveryControlWritesItsSettingAtOnce)
{
    struct Step {
        const char* control;
        const char* key;
        const char* value;
    };
    // Order matters: repeated controls toggle. line_control_check writes True and then False, and
    // the second SitSki_box click unticks it, giving normal. Opt1Grid comes after Opt3grid so the
    // reload expects one grid.
    const Step steps[] = {
        {"Opt2grid", "grids", "2"},         {"Opt3grid", "grids", "3"},
        {"Opt1Grid", "grids", "1"},         {"right_to_left_button", "right2left", "True"},
        {"left_to_right_button", "right2left", "False"},
        {"OptCross", "buoymarker", "cross"}, {"OptCircle", "buoymarker", "circle"},
        {"yellow_color", "labelcolor", "yellow"}, {"black_color", "labelcolor", "black"},
        {"line_control_check", "boxlineoff", "True"}, {"line_control_check", "boxlineoff", "False"},
        {"SCORIX", "SCORIX", "1"},          {"chkLoupe", "Loupe", "1"},
        {"Barefoot_box", "tournamentType", "barefoot"}, {"SitSki_box", "tournamentType", "sitski"},
        {"SitSki_box", "tournamentType", "normal"},
        {"OptPictureNoSave", "PictureSave", "NoSave"}, {"OptVideoSave", "VideoSave", "Save"},
        {"chkAutomatic", "automaticCapture", "1"},
    };
    EXPECT_FALSE(app->config().automaticCapture) << "hands-free capture is off until chosen";
    for (const Step& step : steps) {
        click(step.control);
        EXPECT_EQ(setting(step.key), QString::fromLatin1(step.value)) << step.control;
    }
    // The save choices take effect at the next start.
    EXPECT_EQ(app->config().pictureSaveMode, QStringLiteral("Ask"));
    EXPECT_EQ(app->config().videoSaveMode, QStringLiteral("Ask"));

    // Setting the text alone writes SetupFiles, without any dialog.
    configControl<QLineEdit>("SetupFilesPathName")->setText(setupDir);
    EXPECT_EQ(setting("SetupFiles"), setupDir);
    // None of the steps above raised a message or file dialog.
    EXPECT_TRUE(dialogs.shown().empty());

    // Read back at the next start, into the boxes and the configuration.
    start();
    // Each reloaded value is the last one written for its key, for example grids 1 after Opt1Grid.
    EXPECT_EQ(app->config().gridCount, 1);
    EXPECT_TRUE(configControl<QCheckBox>("SCORIX")->isChecked());
    // The exchange label shows because the stored SCORIX is 1.
    EXPECT_TRUE(configControl<QLabel>("QXIOLabel")->isVisibleTo(&app->configScreen()));
    EXPECT_TRUE(configControl<QAbstractButton>("black_color")->isChecked());
    EXPECT_TRUE(configControl<QAbstractButton>("OptVideoSave")->isChecked());
    EXPECT_EQ(app->config().pictureSaveMode, QStringLiteral("NoSave"));
    EXPECT_EQ(app->config().setupFilesDirectory, setupDir);
    EXPECT_TRUE(app->config().automaticCapture);
    // The stored Loupe of 1 ticks the magnifier box on both the measurement and the set-up
    // screens.
    EXPECT_TRUE(app->measure().findChild<QCheckBox*>(QStringLiteral("chkMagnifier"))->isChecked());
    EXPECT_TRUE(app->gridSetup().findChild<QCheckBox*>(QStringLiteral("chkMagnifier"))->isChecked());
}

TEST_F(ConfigScreen, TournamentTypesExcludeEachOtherAndShowOnTheMeasurementScreen)
{
    auto* barefoot = configControl<QCheckBox>("Barefoot_box");
    auto* sitSki = configControl<QCheckBox>("SitSki_box");
    auto* indicator = qobject_cast<QLineEdit*>(measureControl("barefoot_indicator"));
    ASSERT_NE(indicator, nullptr);

    // Sit-ski first, so the barefoot click must untick it.
    sitSki->click();
    barefoot->click();
    EXPECT_FALSE(sitSki->isChecked());
    EXPECT_EQ(setting("tournamentType"), QStringLiteral("barefoot"));
    EXPECT_TRUE(indicator->isVisibleTo(&app->measure()));
    EXPECT_EQ(indicator->text(), QStringLiteral("Barefoot Jump"));
    EXPECT_EQ(app->config().tournamentType(), TournamentType::Barefoot);

    sitSki->click();
    EXPECT_FALSE(barefoot->isChecked());
    EXPECT_EQ(indicator->text(), QStringLiteral("Sit Ski Jump"));
    EXPECT_EQ(app->config().tournamentType(), TournamentType::SitSki);

    // A second click on the ticked sit-ski box clears it, giving the normal type and hiding the
    // indicator.
    sitSki->click();
    EXPECT_EQ(setting("tournamentType"), QStringLiteral("normal"));
    EXPECT_FALSE(indicator->isVisibleTo(&app->measure()));
    EXPECT_EQ(app->config().tournamentType(), TournamentType::Normal);
}

TEST_F(ConfigScreen, LabelColoursReachTheMeasurementScreen)
{
    // Reads the text colour the label was given in its palette.
    const auto colour = [&](const char* name) { return measureControl(name)->palette().color(QPalette::WindowText); };
    click("yellow_color");
    for (const char* name : {"Fall", "M_Reride", "FrozenSign", "AWSAlabel", "minbuoym"})
        EXPECT_EQ(colour(name), QColor(255, 255, 0)) << name;
    // The default scheme gives each label its own colour, unlike the single yellow above.
    click("default_color");
    EXPECT_EQ(colour("Fall"), QColor(0, 0, 0));
    EXPECT_EQ(colour("M_Reride"), QColor(255, 0, 0));
    EXPECT_EQ(colour("O_reride"), QColor(255, 255, 0));
    EXPECT_EQ(colour("FrozenSign"), QColor(255, 255, 255));
}

TEST_F(ConfigScreen, ExitStoresReportsLoadsTheSkierNamesAndShowsTheMainScreen)
{
    const QString names = dir.filePath(QStringLiteral("names.txt"));
    // The comma splits the first line into two names, so three entries result, with the second and
    // third being Bob and Cy.
    ASSERT_TRUE(WriteFileBytes(names, "Ann, Bob\r\nCy\r\n"));
    configControl<QLineEdit>("TournamentName")->setText(QStringLiteral("Moomba Open"));
    configControl<QLineEdit>("CapturesPathName")->setText(videoDir);
    // Queues the file that the next file dialog returns.
    dialogs.chooseFile(names);
    click("btnFindNames");
    // The name dialog opens in the station's data folder with the third filter chosen.
    EXPECT_EQ(dialogs.shown().at(0).initial, folders.dataDirectory);
    EXPECT_EQ(dialogs.shown().at(0).selectedFilter, 2);
    click("white_color");
    exitAndSave();

    EXPECT_EQ(setting("TournamentName"), QStringLiteral("Moomba Open"));
    EXPECT_EQ(setting("labelcolor"), QStringLiteral("white"));
    // The stored captures folder gains a trailing separator.
    EXPECT_EQ(app->config().capturesDirectory, videoDir + QDir::separator());
    // The file name and the line's time both come from the fixed clock; the line ends in CRLF.
    EXPECT_EQ(FileBytes(videoDir + QStringLiteral("/JumpMeasurementResults070326.txt")),
              QByteArray("New Configuration: 07-03-2026  21:05:09 Moomba Open\r\n"));
    auto* skiers = qobject_cast<QComboBox*>(measureControl("Skier_name"));
    ASSERT_EQ(skiers->count(), 3);
    EXPECT_EQ(skiers->itemText(1), QStringLiteral("Bob"));
    EXPECT_EQ(skiers->itemText(2), QStringLiteral("Cy"));
    EXPECT_FALSE(app->configScreen().isVisible());
    EXPECT_TRUE(app->mainForm().isVisible());
    // Only the file dialog was shown, so a successful exit raises no message.
    EXPECT_EQ(dialogs.shown().size(), 1u);

    // A name file gone since: told, and the list is emptied.
    QFile::remove(names);
    // The screen is shown again so that the exit runs a second time with the name file gone.
    app->configScreen().show();
    exitAndSave();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Names not loaded, check file name and path"));
    EXPECT_EQ(skiers->count(), 0);
    EXPECT_TRUE(app->mainForm().isVisible());
}

// A grid added on this screen is not set up yet: no distance can be taken
// on the grids until it is.
// The tournament name read at the start is the one reported, whatever it is.
TEST_F(ConfigScreen, TheStoredTournamentNameIsReported)
{
    // The stored name is reported as it is, even when it reads Default.
    for (const char* stored : {"Default", "Lake Cup"}) {
        settings.WriteSetting(QStringLiteral("TournamentName"), QString::fromLatin1(stored));
        start();
        // The fixed clock gives the same file in both rounds, so it is removed to compare only
        // this exit's line.
        QFile::remove(app->config().resultsFilePath);
        exitAndSave();
        EXPECT_EQ(FileBytes(app->config().resultsFilePath),
                  QByteArray("New Configuration: 07-03-2026  21:05:09 ") + stored + "\r\n");
    }
}

TEST_F(ConfigScreen, AGridAddedIsNotReadyUntilItIsSetUp)
{
    const QString tower = dir.filePath(QStringLiteral("tower.ipt"));
    ASSERT_TRUE(WriteTowerGridFiles(tower));
    settings.WriteSetting(QStringLiteral("grid1File"), tower);
    start();
    // One grid, loaded from solved tower files, is ready from the start.
    ASSERT_TRUE(app->calibration().allGridsReady);

    const struct {
        const char* option;
        bool ready;
    } steps[] = {{"Opt2grid", false}, {"Opt3grid", false}, {"Opt1Grid", true}, {"Opt2grid", false}};
    for (const auto& step : steps) {
        click(step.option);
        EXPECT_EQ(app->calibration().allGridsReady, step.ready) << step.option;
    }
    exitAndSave();
    // With a grid not ready, going to measure lands on the set-up screen instead.
    app->mainForm().findChild<QPushButton*>(QStringLiteral("ccmdGoToMeasure"))->click();
    EXPECT_FALSE(app->measure().isVisible());
    EXPECT_TRUE(app->gridSetup().isVisible());
}

// The grid screens reached from the main screen, the tower camera's grid
// as grid 1.
class GridReadiness : public ConfigScreen {
protected:
    QString tower = dir.filePath(QStringLiteral("tower.ipt"));

    // Started with grid 1 ready, on the main screen.
    void startWithTheTowerGrid()
    {
        // The grid files are rewritten on every call, so each round of a test starts from a solved
        // grid.
        ASSERT_TRUE(WriteTowerGridFiles(tower));
        settings.WriteSetting(QStringLiteral("grid1File"), tower);
        start();
        // Saving and leaving ends on the main screen.
        exitAndSave();
    }
    // A button clicked, or a menu item chosen.
    static void press(QWidget& screen, const char* name)
    {
        // A menu item is tried first, then a button of the same name.
        if (auto* item = screen.findChild<QAction*>(QString::fromLatin1(name)))
            return item->trigger();
        screen.findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
    }
};

// An edit on the set-up screen takes its grid out of use until Complete
// solves it again, whatever the configuration screen recomputes meanwhile.
TEST_F(GridReadiness, AnEditedGridMeasuresOnlyOnceCompleteHasSolvedItAgain)
{
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    // Two rounds, each on a fresh program: a clicked buoy and a typed jump point.
    for (const bool clickedBuoy : {false, true}) {
        SCOPED_TRACE(clickedBuoy ? "a buoy clicked away and back" : "the jump point typed");
        startWithTheTowerGrid();
        press(app->mainForm(), "cmdSetup");
        Grid_Setup& setup = app->gridSetup();
        // The plain frame gives the set-up screen a picture to click on.
        setup.openForGridSetup(frame);
        if (clickedBuoy) {
            // Away and back to the same corner: still an edit, which only
            // Complete undoes.
            press(setup, "upper_right_button");
            // The two clicks fall on the picture canvas in widget pixels, the second one 10 pixels
            // left of the first.
            for (const QPoint pixel : {QPoint(510, 160), QPoint(500, 160)})
                QTest::mouseClick(setup.findChild<PictureCanvas*>(), Qt::LeftButton, {}, pixel);
        } else {
            // Typing a single character into the jump point box is already an edit.
            QTest::keyClicks(setup.findChild<QLineEdit*>(QStringLiteral("jump_y")), QStringLiteral("5"));
        }
        dialogs.answer(Answer::Yes); // leave it not set up
        press(setup, "gridExit");
        press(app->mainForm(), "cmdConfigure");
        click("Opt2grid");
        click("Opt1Grid"); // each grid-count choice takes the grids' readiness as it is
        exitAndSave();
        // Going to measure is refused because grid 1 is still marked edited.
        press(app->mainForm(), "ccmdGoToMeasure");
        EXPECT_FALSE(app->measure().isVisible());
        EXPECT_TRUE(setup.isVisible());
    }
}

// The set-up screen's exit hands grid 1 to the measurement screen, and its
// grid button then names grid 1.
TEST_F(GridReadiness, TheGridButtonNamesTheGridHandedBack)
{
    // Two grids, both from the same tower files, so both are ready.
    settings.WriteSetting(QStringLiteral("grids"), QStringLiteral("2"));
    settings.WriteSetting(QStringLiteral("grid2File"), tower);
    startWithTheTowerGrid();
    auto* gridButton = app->measure().findChild<QPushButton*>(QStringLiteral("Set_grid"));
    press(app->mainForm(), "ccmdGoToMeasure");
    gridButton->click(); // to grid 2
    press(app->measure(), "Exit");
    // Entering the set-up screen and leaving it at once sets the current grid back to 1.
    press(app->mainForm(), "cmdSetup");
    press(app->gridSetup(), "gridExit");
    ASSERT_EQ(app->calibration().currentGrid, 1);
    // The leading ampersand is the button's keyboard mnemonic.
    EXPECT_EQ(gridButton->text(), QStringLiteral("&Grid 1"));
}

// The scoring system's exchange folder: qxio at the root unless the
// operator names another here; with the link on, a missing one is told once.
TEST_F(ConfigScreen, TheScoringExchangeFolderIsNamedHereAndAMissingOneIsToldOnce)
{
    // This folder is never created, so it is the missing one.
    const QString missing = dir.filePath(QStringLiteral("qxio"));
    configControl<QLineEdit>("QXIOPathName")->setText(missing);
    // Three clicks turn the link on, off and on again; only one message appears across them.
    for (int i = 0; i < 3; ++i)
        click("SCORIX");
    EXPECT_EQ(dialogs.texts(), QStringList{ExchangeFolderMissingMessage(QDir::toNativeSeparators(missing))});
    // Clearing the box falls back to the default folder under the application's directory.
    configControl<QLineEdit>("QXIOPathName")->clear();
    EXPECT_EQ(app->config().exchangeDirectory,
              ExchangeDirectory::defaultDirectory(QCoreApplication::applicationDirPath()));

    // A folder the scoring computer shares: the measurement screen's.
    ASSERT_TRUE(WriteFileBytes(exchangeDir + QStringLiteral("/snapshot.bmp"), "BM"));
    dialogs.chooseFile(exchangeDir);
    click("btnFindQXIO");
    // The choice is stored with native separators.
    EXPECT_EQ(setting("QXIOPath"), QDir::toNativeSeparators(exchangeDir));
    qobject_cast<QAbstractButton*>(measureControl("Unfreeze"))->click();
    EXPECT_FALSE(QFile::exists(exchangeDir + QStringLiteral("/snapshot.bmp"))) << "a used snapshot goes";
}

// The exchange folder is never one of the station's own folders: typed,
// chosen or stored, such a folder is refused saying why, and the folder in
// use stays in use.
TEST_F(ConfigScreen, TheStationsOwnFoldersAreRefusedAsTheExchangeFolder)
{
    QLineEdit* box = configControl<QLineEdit>("QXIOPathName");
    configControl<QLineEdit>("SetupFilesPathName")->setText(setupDir);
    // Builds the expected refusal from the folder's role, the refused folder and the folder kept
    // in use.
    const auto refusal = [](const char* role, const QString& folder, const QString& kept) {
        return QStringLiteral("The scoring exchange folder cannot be the %1 (%2): the scoring system's files are "
                              "written and removed there, and the station's own files must stay apart from them. "
                              "Choose a folder of its own; the scoring link keeps using %3.")
            .arg(QLatin1String(role), folder, kept);
    };
    // Typed a letter at a time, the box holds other folders on the way.
    box->selectAll();
    // Typed a character at a time with a trailing slash, so the box passes through other paths;
    // the refusal still names the video folder without the slash.
    QTest::keyClicks(box, videoDir + QStringLiteral("/"));
    // The check runs when editing finishes, which gives one message rather than one per keystroke.
    Q_EMIT box->editingFinished();
    EXPECT_EQ(dialogs.texts(), QStringList{refusal("video folder", videoDir, exchangeDir)});
    dialogs.clear();
    // The ".." path resolves to the set-up folder and is refused as that folder.
    dialogs.chooseFile(setupDir + QStringLiteral("/../setups"));
    click("btnFindQXIO");
    // From the second recorded entry on, only the refusal appears.
    EXPECT_EQ(dialogs.texts().mid(1), QStringList{refusal("set-up files folder", setupDir, exchangeDir)});
    EXPECT_EQ(app->config().exchangeDirectory, exchangeDir);

    // Stored before such folders were refused: the default takes its place.
    settings.WriteSetting(QStringLiteral("QXIOPath"), videoDir);
    start();
    EXPECT_EQ(app->config().exchangeDirectory,
              ExchangeDirectory::defaultDirectory(QCoreApplication::applicationDirPath()));
}

// Grids are saved somewhere from the first start on: in the save-video
// directory until the operator names another folder.
TEST_F(ConfigScreen, SetupFilesGoToTheVideoDirectoryUntilAnotherIsNamed)
{
    // The video folder is shown and used, yet nothing is stored under SetupFiles.
    EXPECT_EQ(configControl<QLineEdit>("SetupFilesPathName")->text(), videoDir);
    EXPECT_EQ(app->config().setupFilesDirectory, videoDir);
    EXPECT_EQ(setting("SetupFiles"), QStringLiteral("<unset>")) << "a default, not a choice";

    // Setting the text stores the folder, and the next start uses it.
    configControl<QLineEdit>("SetupFilesPathName")->setText(setupDir);
    start();
    EXPECT_EQ(app->config().setupFilesDirectory, setupDir);
}

TEST_F(ConfigScreen, EmptyResultsPathIsToldOnceTheOperatorLeavesTheBox)
{
    auto* results = configControl<QLineEdit>("ResultsPathName");
    results->clear();
    // Clearing the box raises no message by itself.
    EXPECT_TRUE(dialogs.shown().empty()) << "not at every keystroke";
    Q_EMIT results->editingFinished();
    exitAndSave();
    const QString message = QStringLiteral("Enter valid path and filename for results file");
    // One message for leaving the box and one more at exit; the exit still reaches the main
    // screen.
    EXPECT_EQ(dialogs.texts(), (QStringList{message, message}));
    EXPECT_TRUE(app->mainForm().isVisible());
}

TEST_F(ConfigScreen, GridSavedThroughTheScreensIsReloadedAtTheNextStart)
{
    const QString tower = dir.filePath(QStringLiteral("tower.ipt"));
    ASSERT_TRUE(WriteTowerGridFiles(tower));
    configControl<QLineEdit>("SetupFilesPathName")->setText(setupDir);
    exitAndSave();

    app->mainForm().findChild<QPushButton*>(QStringLiteral("cmdSetup"))->click();
    Grid_Setup& setup = app->gridSetup();
    ASSERT_TRUE(setup.isVisible());
    const auto trigger = [&](const char* name) { setup.findChild<QAction*>(QString::fromLatin1(name))->trigger(); };
    // Load is given the tower file, which makes grid 1 ready.
    dialogs.chooseFile(tower);
    trigger("gridLoad");
    ASSERT_TRUE(app->calibration().isReady(1));
    const QString saved = setupDir + QStringLiteral("/tower-copy.ipt");
    // Queues the save target, the camera type and a Yes for the save's question, in that order.
    dialogs.chooseFile(saved).type(QStringLiteral("Tower camera")).answer(Answer::Yes);
    trigger("gridSave");
    ASSERT_TRUE(QFile::exists(saved));

    start();
    EXPECT_TRUE(app->calibration().isReady(1));
    // The reloaded grid carries the picture name stored in its files.
    EXPECT_EQ(app->mainForm().gridPictureName(1), QStringLiteral("SmallSmiley.jpg"));
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("grid1File")), saved);
}

TEST_F(ConfigScreen, MainScreenImportsASkierListAndOpensTheConfigurationAndManual)
{
    exitAndSave();
    MainForm& main = app->mainForm();
    const QString list = folders.dataFile(QStringLiteral("SkierNames.txt"));
    const QString rtf = dir.filePath(QStringLiteral("skiers.rtf"));
    // Each RTF paragraph becomes a CRLF line in the skier list, and the comma is kept.
    ASSERT_TRUE(WriteFileBytes(rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Lee,Kim\\par Bo\\par}"));
    dialogs.chooseFile(rtf);
    main.findChild<QPushButton*>(QStringLiteral("cmdImport"))->click();
    EXPECT_EQ(FileBytes(list), QByteArray("Lee,Kim\r\nBo\r\n"));

    // A cancelled choice changes nothing; a damaged file is told and
    // changes nothing.
    dialogs.chooseFile(QString());
    main.findChild<QPushButton*>(QStringLiteral("cmdImport"))->click();
    // Cut to 20 bytes, the RTF is no longer whole.
    QFile::resize(rtf, 20);
    dialogs.chooseFile(rtf);
    main.findChild<QPushButton*>(QStringLiteral("cmdImport"))->click();
    EXPECT_TRUE(dialogs.texts().last().startsWith(
        QStringLiteral("Skier names not imported, the skier list is unchanged. Cannot use ") + rtf));
    EXPECT_EQ(FileBytes(list), QByteArray("Lee,Kim\r\nBo\r\n"));

    // A repaint of the main screen clears the reason a screen is shown for.
    main.findChild<QPushButton*>(QStringLiteral("cmdGoTimer"))->click();
    ASSERT_EQ(app->screenMode(), ScreenMode::Setup);
    app->frameSelection().hide();
    main.grab();
    EXPECT_EQ(app->screenMode(), ScreenMode::none);
    main.show();

    main.findChild<QPushButton*>(QStringLiteral("cmdConfigure"))->click();
    EXPECT_TRUE(app->configScreen().isVisible());
    EXPECT_FALSE(main.isVisible());
    exitAndSave();
    // The manual replaces the main screen until its Done button is pressed.
    main.findChild<QAction*>(QStringLiteral("munManual"))->trigger();
    EXPECT_TRUE(app->manual().isVisible());
    EXPECT_FALSE(main.isVisible());
    app->manual().findChild<QPushButton*>(QStringLiteral("cmdDone"))->click();
    EXPECT_TRUE(main.isVisible());
}

// About names the program's version; the main screen's caption stays the
// station's own.
TEST_F(ConfigScreen, AboutNamesTheVersion)
{
    exitAndSave();
    MainForm& main = app->mainForm();
    // Queues the Ok that closes the About box.
    dialogs.answer(OperatorDialogs::Answer::Ok);
    main.findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral("About Rampscope"));
    // The version macro is joined to the literal at compile time.
    EXPECT_TRUE(dialogs.shown().back().text.startsWith(QStringLiteral("Rampscope " RAMPSCOPE_PROJECT_VERSION "\n")));
    // The caption keeps its fixed text whatever the version is.
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Rampscope 2005"));
}

} // namespace

namespace {

TEST(SkierPicker, ListsTheSkierListAndHandsOverTheDoubleClickedName)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("SkierNames.txt"));
    // The blank line is skipped, so the list holds two entries.
    ASSERT_TRUE(WriteFileBytes(list, "Smith,Ann\r\n\r\nCy\r\n"));
    ScriptedDialogs dialogs;
    frmSelectSkier picker(list, dialogs);
    picker.show();
    QString chosen;
    QObject::connect(&picker, &frmSelectSkier::skierChosen, &picker, [&](const QString& name) { chosen = name; });
    ASSERT_EQ(picker.skiers()->count(), 2);
    // The double-click signal is emitted directly on the first item.
    Q_EMIT picker.skiers()->itemDoubleClicked(picker.skiers()->item(0));
    // The comma in the stored name becomes a space in the name handed over.
    EXPECT_EQ(chosen, QStringLiteral("Smith Ann"));
    // The picker hides once it has handed over a name.
    EXPECT_FALSE(picker.isVisible());

    // A missing list leaves the picker empty and raises one message.
    frmSelectSkier empty(dir.filePath(QStringLiteral("none.txt")), dialogs);
    EXPECT_EQ(empty.skiers()->count(), 0);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("There is no skier list to choose from")));
}

} // namespace
