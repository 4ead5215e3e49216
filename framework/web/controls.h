#pragma once
// Every control of the framework, for form units.
#include "framework/web/components/button.h"
#include "framework/web/components/check_box.h"
#include "framework/web/components/combo_box.h"
#include "framework/web/components/date_time_picker.h"
#include "framework/web/components/edit.h"
#include "framework/web/components/form.h"
#include "framework/web/components/label.h"
#include "framework/web/components/page_control.h"
#include "framework/web/components/panel.h"
#include "framework/web/session.h"
