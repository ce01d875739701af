#pragma once
#include "pch_gui.h"
#include <QtTest>
#include <QSignalSpy>
