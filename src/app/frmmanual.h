#pragma once

#include <QHash>
#include <QMainWindow>
#include <QSize>
#include <QString>

class QDialog;
class QLabel;
class QScrollArea;
class QTextBrowser;
class QUrl;

// The manual viewer, "Rampscope 2005 Manual": the operator's manual with its
// headings, tables and pictures. Built once; "Done" hides it and brings
// back the main screen.
//
// The manual reads top to bottom without sideways scrolling: pictures are
// shown no wider than the viewer (a click on one shows it full size in a
// window of its own), and long lines wrap. Headings are link targets named
// as Markdown viewers name them ("# 5. Setting up a grid" is
// "#5-setting-up-a-grid"), so the contents list links to its chapters.
class frmManual final : public QMainWindow {
    Q_OBJECT

public:
    // manualPath is the shipped manual (Markdown); empty or missing shows
    // where the manual was looked for instead.
    explicit frmManual(const QString& manualPath, QWidget* parent = nullptr);

    QTextBrowser* viewer() const { return m_viewer; }

    // The link target of a heading: lower case, letters, digits, blanks,
    // hyphens and underscores kept, every blank a hyphen.
    static QString headingAnchor(const QString& heading);

Q_SIGNALS:
    void mainScreenRequested();

protected:
    // Closing the window is "Done": the main screen comes back.
    void closeEvent(QCloseEvent* event) override;
    // The viewer's width changed: the pictures are fitted again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void done();
    void prepareDocument();
    void fitPictures();
    void followLink(const QUrl& clicked);
    void showPicture(const QString& path);

    QTextBrowser* m_viewer = nullptr;
    QString m_manualFolder;
    // Each picture's own size, by its name in the manual.
    QHash<QString, QSize> m_pictureSizes;
    int m_fittedWidth = -1;
    // The picture at full size, a window of its own with its Close button.
    QDialog* m_pictureWindow = nullptr;
    QScrollArea* m_pictureArea = nullptr;
    QLabel* m_picture = nullptr;
};
