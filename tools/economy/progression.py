"""Level table design: experience, level-up rewards and ship upgrade prices per level."""

MAX_LEVEL = 100


def target_hours(level):
    """Active play hours at which the intended player reaches this level."""
    # Fast first levels (a port purchase inside the first hour), then a long, even climb.
    return 0.045 * (level - 1) ** 1.1 + 0.0009 * (level - 1) ** 2.2


def exp_to_next(level):
    """Experience needed to go from this level to the next; 0 at the cap."""
    if level >= MAX_LEVEL:
        return 0
    x = level
    value = 700 + 420 * x ** 1.55 + 2.2 * x ** 3.05
    return int(round(value, -1))


def level_up_gold(level):
    if level <= 1:
        return 0
    if level == MAX_LEVEL:
        return 1000  # reaching the cap pays a fixed reward, whatever the table holds
    return int(round(800 * level ** 1.45, -2))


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
