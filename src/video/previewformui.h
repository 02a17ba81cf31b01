#pragma once

class LivePicture;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QMainWindow;

// The controls of the capture screen, laid out beside the live picture.
struct PreviewFormUi {
    LivePicture* CapturePRO1 = nullptr;
    QLabel* lblCamera = nullptr; // what the operator must know about the camera: virtual, stopped, missing
    QPushButton* cmdReconnect = nullptr;
    QLineEdit* txtSkierName = nullptr;
    QLineEdit* txtPass = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* btnGetName = nullptr;
    QComboBox* captureTimeValue = nullptr;
    QLabel* lblAutomatic = nullptr; // automatic capture's state: waiting, armed, recording; hidden when off
    QPushButton* cmdStartCapture = nullptr;
    QAction* mnuStart = nullptr; // the menu's way to start, with its Alt key
    QPushButton* cmdStartTimer = nullptr;
    QPushButton* cmdEndCapture = nullptr;
    QPushButton* cmdGoToTimer = nullptr;
    QPushButton* cmdGoSetup = nullptr;
    QLabel* captime = nullptr;
    QLabel* LblFrame = nullptr;
    QLabel* LblFrmDrop = nullptr;
    QLabel* lblStartFrame = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text1 = nullptr;
};

PreviewFormUi BuildPreviewForm(QMainWindow* form);
