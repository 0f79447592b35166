// SPDX-License-Identifier: GPL-3.0-or-later
// The date and time commands: the current moment into a field, as readable text or as a number.
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "listings/DateTimeFormat.h"
#include "listings/DateTimeValue.h"
#include "listings/FormatSettings.h"

void TForm1::DateTime1Click()
{
    const QString text = readableDateTime(currentDateTimeValue(), *m_formatSettings);
    ComboBox1->setText(m_codec.encode(text));
}

void TForm1::imeCodeFormate1Click()
{
    const QString text =
        dayNumberText(currentDateTimeValue().toDays(), m_formatSettings->decimalSeparator);
    ComboBox2->setText(m_codec.encode(text));
}
