// Every control kind of the toolkit, for forms and their users. Each control is created by its
// form (Form::addTextBox and friends) at a cell position relative to the interior of its
// container: the form, or a Frame given in Place::in.
//
// Properties follow the old toolkit and setting one from code fires the event the user's action
// would fire, inline, before the setter returns:
//   TextBox::setText / ComboBox::setText  -> onChange (only when the text differs)
//   ListBox::setListIndex                 -> onClick (not when set to -1)
//   ComboBox::setListIndex                -> onClick (the text follows without a Change)
//   CheckBox::setValue                    -> onClick (when the value changes)
//   OptionButton::setValue(true)          -> onClick (when it was not selected); clears the
//                                            other option buttons of the same container
//   DriveListBox::setDrive, DirListBox::setPath -> onChange (always)
// onKeyDown(keyCode, shift) runs before the control's own key handling; setting keyCode to 0
// swallows the key. Enter and Esc go to the form's default and cancel buttons without reaching
// the focused control unless it wants them itself (a focused command button, an open combo
// drop-down, a directory list); in a form without a default button Enter in a list box fires
// onDblClick. A paste reaches the focused control only: text boxes and editable combo boxes
// take it as one line of text, the others ignore it.
#pragma once

#include "forms/combo_box.h"
#include "forms/command_button.h"
#include "forms/control.h"
#include "forms/file_lists.h"
#include "forms/list_box.h"
#include "forms/text_box.h"
#include "forms/toggles.h"
