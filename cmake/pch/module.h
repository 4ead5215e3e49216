// Precompiled headers of common and the layers above it, which may include
// the whole framework and core.
#include "cmake/pch/base.h"

#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "framework/data/client_dataset.h"
#include "framework/data/firebird/database.h"
#include "framework/web/controls.h"
#include "framework/web/session.h"
