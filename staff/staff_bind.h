#pragma once
// Hands the employee manager's skill totals and secretary looks to the world and economy
// model (their StaffHooks). Called once when the game starts, and by tests after a reset.
void BindStaffHooks();
