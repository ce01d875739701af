#pragma once
#include "pch_core.h"
#include <QColor>
#include <QPainter>
#include <QWidget>
#include <QLabel>
#include <QVBoxLayout>
#include <QHBoxLayout>
