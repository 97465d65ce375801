#include "Main.h"

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *parent) : QWidget(parent) {}
