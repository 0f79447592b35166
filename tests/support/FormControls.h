// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Lexmora.h"
#include "app/TStatusBar.h"
#include "fields/TComboBox.h"
#include "registry/TTimer.h"

#include <QLabel>
#include <QLatin1StringView>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>

// The window's controls as a test or a benchmark finds them: by their object names, as a
// screen reader does. A control the edition leaves out is null.
namespace controls {

template <typename Control> struct Named {
    const char* name;
    Control* operator()(const TForm1& form) const
    {
        return form.findChild<Control*>(QLatin1StringView(name));
    }
};

inline constexpr Named<TComboBox> ComboBox1{"ComboBox1"};
inline constexpr Named<TComboBox> ComboBox2{"ComboBox2"};
inline constexpr Named<QPushButton> SpeedButton1{"SpeedButton1"};
inline constexpr Named<QPushButton> SpeedButton2{"SpeedButton2"};
inline constexpr Named<QLabel> Image1{"Image1"};
inline constexpr Named<TStatusBar> StatusBar1{"StatusBar1"};
inline constexpr Named<QTextEdit> RichEdit1{"RichEdit1"};
inline constexpr Named<TOleContainer> OleContainer1{"OleContainer1"};
inline constexpr Named<TOleContainer> OleContainer2{"OleContainer2"};
inline constexpr Named<QMenuBar> MainMenu1{"MainMenu1"};
inline constexpr Named<TTimer> Timer1{"Timer1"};

} // namespace controls
