"""Level table design: experience, level-up rewards and ship upgrade prices per level."""

MAX_LEVEL = 100


def target_hours(level):
    """Active play hours at which the intended player reaches this level."""
    # Fast first levels (a port purchase inside the first hour), then a long, even climb.
    return 0.06 * (level - 1) ** 1.2 + 0.004 * (level - 1) ** 2.5


def exp_to_next(level):
    """Experience needed to go from this level to the next; 0 at the cap."""
    if level >= MAX_LEVEL:
        return 0
    # Fitted to the modelled player's experience per hour at each level, times the hours the
    # target curve gives that level (tools/economy/curve.py plays it back).
    return int(round(1100 * level + 2.8 * level ** 3, -1))


def level_up_gold(level):
    if level <= 1:
        return 0
    if level == MAX_LEVEL:
        return 1000  # reaching the cap pays a fixed reward, whatever the table holds
    # About a third of what the level's trading earns, more in the first levels.
    return int(round(500 + 250 * level + 25 * level ** 2.2, -2))


def level_up_stars(level):
    if level <= 1:
        return 0
    if level == MAX_LEVEL:
        return 2
    return 3 + level // 8


def world_item_gold(level):
    """Gold of the world map's floating pick-up; the map pays at most 50 per pick-up."""
    return min(50, 5 + level // 4)


def ship_upgrade_cost(level):
    """Base price of raising a ship upgrade to this level (before the ship's own multiplier)."""
    return int(round(150 * level ** 1.6, -1))


def ship_upgrade_minutes(level):
    return 2 * level * level
