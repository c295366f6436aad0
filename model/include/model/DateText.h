#pragma once

#include <QString>

// Dates are day counts since 30 December 1899, the fraction being the time of day (before that day
// the fraction still counts forward from midnight: -1.25 is 29.12.1899 06:00). 0 stands for no date.
// The text forms are those of the database runtime: "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy" for a date
// without time and "HH:mm:ss" for a time without date.

/// The date of a text in one of the three forms; 0 for an empty text, a text of any other form, or
/// a date or time that does not exist.
double DateFromText(const QString& text);
/// The same for a NUL-terminated UTF-8 text (as the access library answers); 0 for nullptr.
double DateFromUtf8(const char* text);

/// The text of a date: "" for 0, the date alone when the time of day is midnight, the time alone
/// when the day is 30.12.1899, else both. Times are rounded to the second.
QString DateToText(double date);
