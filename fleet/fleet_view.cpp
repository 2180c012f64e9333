/*
 * Keeps the single bound FleetView; SetFleetView replaces all its functions at once.
 */
#include "fleet/fleet_view.h"

namespace {

FleetView g_view;

}  // namespace

void SetFleetView(FleetView view) { g_view = std::move(view); }

const FleetView& GetFleetView() { return g_view; }
