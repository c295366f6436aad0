#pragma once

#include "app/FormBase.h"

class Prompt;
class QWidget;

/// Binds `formBase` to `form` and captions the common buttons the form has (OK 100, Cancel 101, ...).
void BindWithCommonButtons(FormBase& formBase, QWidget& form, Prompt& prompt);

/// Sizes `form` to its texts and centres it over `center` when one is given.
void FitAndCenter(FormBase& formBase, QWidget& form, const QWidget* center);
