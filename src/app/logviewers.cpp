/*
 * Builds two non-modal log browsers on one shared base. LogViewerBase lays out a read-only log
 * path box, the list of that log's lines, a box for the file a line names, and select and view
 * buttons, taking every object name and caption from the Controls each subclass passes. A click on
 * a line puts the path that line names into the file box. View emits viewRequested with that path
 * and closes the window. LogView and PictureLogView differ in their names, the line ending that
 * filters the listing, whether an empty path may be sent, and the labels and exit button each adds
 * once the base layout exists.
 */
#include "app/logviewers.h"

#include "settings/configstate.h"
#include "app/logselection.h"
#include "common/operatordialogs.h"
#include "common/paths.h"
#include "widgets/named.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

LogViewerBase::LogViewerBase(const Controls& controls, const ConfigState& config, OperatorDialogs& dialogs,
                             QWidget* parent)
    : QDialog(parent)
    , m_config(config)
    , m_dialogs(dialogs)
    , m_ending(controls.ending)
    , m_viewsWithoutPath(controls.viewsWithoutPath)
{
    setObjectName(QString::fromLatin1(controls.form));
    setWindowTitle(controls.caption);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    m_logBox = Named(new QLineEdit(this), controls.logBox);
    m_logBox->setReadOnly(true);
    m_list = Named(new QListWidget(this), controls.list);
    m_fileBox = Named(new QLineEdit(this), controls.fileBox);
    auto* select = Named(new QPushButton(controls.selectCaption, this), controls.selectButton);
    auto* viewButton = Named(new QPushButton(controls.viewCaption, this), controls.viewButton);
    layout->addWidget(m_logBox);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_fileBox);
    layout->addWidget(select);
    layout->addWidget(viewButton);

    connect(select, &QPushButton::clicked, this, &LogViewerBase::selectLogFile);
    connect(viewButton, &QPushButton::clicked, this, &LogViewerBase::view);
    connect(m_list, &QListWidget::itemClicked, this, &LogViewerBase::selectLine);
    // A double click selects the line and views it at once, but only when the line named a path.
    // So, unlike the View button, this never sends an empty path, even from a viewer that allows
    // one.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](const QListWidgetItem* item) {
        selectLine(item);
        if (!m_fileBox->text().isEmpty())
            view();
    });

    // Today's log is shown only when it is there to be listed.
    const QString todaysLog = JoinPath(m_config.videoDirectory, m_config.logFileName);
    // Since fill clears the list either way, a log that yields no lines leaves both the list and
    // the log box empty.
    if (fill(todaysLog))
        m_logBox->setText(todaysLog);
    resize(720, 420);
}

QString LogViewerBase::logFile() const
{
    return m_logBox->text();
}

QString LogViewerBase::fileToView() const
{
    return m_fileBox->text();
}

bool LogViewerBase::fill(const QString& logPath)
{
    // Cleared first, so lines from a previously shown log never stay behind when the new one
    // yields nothing.
    m_list->clear();
    const auto lines = ListedLogLines(logPath, m_ending);
    if (lines)
        m_list->addItems(*lines);
    // Long lines scroll sideways: the list widget sizes its scroll range to
    // the longest entry itself.
    return lines.has_value();
}

void LogViewerBase::selectLogFile()
{
    // The log box shows whatever path the dialog returns, and the list is refilled from it. A path
    // that yields no lines leaves the list empty.
    const QString path = m_dialogs.openFile(m_config.videoDirectory, MeasurementLogFilter(), 1);
    m_logBox->setText(path);
    fill(path);
}

void LogViewerBase::selectLine(const QListWidgetItem* item)
{
    // A null item clears the file box, so View cannot send a path left over from an earlier
    // selection.
    m_fileBox->setText(item ? PathNamedByLogLine(item->text()) : QString());
}

void LogViewerBase::view()
{
    const QString path = m_fileBox->text();
    // Only the video log stops on an empty path; the picture log sends it on.
    if (path.isEmpty() && !m_viewsWithoutPath)
        return;
    Q_EMIT viewRequested(path);
    close();
}

LogView::LogView(const ConfigState& config, OperatorDialogs& dialogs, QWidget* parent)
    : LogViewerBase({"LogView", QStringLiteral("Log Viewer"), "txtLogFile", "lstLog", "txtFileToView",
                     "cmdSelectLogFile", QStringLiteral("Select Different Log File"), "cmdView",
                     QStringLiteral("View Selected File"), videoLogEnding, false},
                    config, dialogs, parent)
{
    // The base built a QVBoxLayout, so the cast holds. Inserting at 0 puts Label1 above the log
    // box, which moves the log box to 1. Inserting at 2 then puts Label2 between the log box and
    // the list.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(0, Named(new QLabel(QStringLiteral("Log File to View"), this), "Label1"));
    layout->insertWidget(
        2, Named(new QLabel(QStringLiteral("Click to Select and use View Selected File button to View or Double "
                                           "Click to view"),
                            this),
                 "Label2"));
    auto* dismiss = Named(new QPushButton(QStringLiteral("Exit Log Viewer"), this), "cmdDismiss");
    layout->addWidget(dismiss);
    connect(dismiss, &QPushButton::clicked, this, &QDialog::close);
}

PictureLogView::PictureLogView(const ConfigState& config, OperatorDialogs& dialogs, QWidget* parent)
    : LogViewerBase({"PictureLogView", QStringLiteral("Contact Picture Log"), "txtPicLogToView", "lstPicLog",
                     "txtPictureToView", "cmdSelPicLog", QStringLiteral("Select a Log File"), "cmdViewPicLog",
                     QStringLiteral("View Picture"), pictureLogEnding, true},
                    config, dialogs, parent)
{
    // A way back to the screen below without viewing anything, as the
    // video log has.
    auto* dismiss = Named(new QPushButton(QStringLiteral("Exit Picture Log"), this), "cmdDismissPicLog");
    // Appended after the View button, as the last control.
    layout()->addWidget(dismiss);
    connect(dismiss, &QPushButton::clicked, this, &QDialog::close);
}
