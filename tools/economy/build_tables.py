#!/usr/bin/env python3
"""Writes the game's data tables under assets/data from the design data in this folder.

    python3 tools/economy/build_tables.py           write the tables
    python3 tools/economy/build_tables.py --check   exit 1 when a committed table differs

Tables are tab-separated UTF-8 with line feeds and no line feed after the last line: the game's
table reader counts a final line feed as one more (empty) line.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import catalogue  # noqa: E402
import progression  # noqa: E402
import regional_news  # noqa: E402
from ships import SHIPS  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DATA = os.path.join(ROOT, "assets", "data")

TYPE_INDEX = {"P": 0, "C": 1, "G": 2, "O": 3, "L": 4, "M": 5}


def num(value):
    """Compact decimal text: 12 for 12.0, 14.5 for 14.5."""
    if isinstance(value, float):
        text = ("%.2f" % value).rstrip("0").rstrip(".")
        return text if text != "-0" else "0"
    return str(value)


def table(header, rows):
    lines = ["\t".join(header)]
    for row in rows:
        cells = [num(c) if not isinstance(c, str) else c for c in row]
        for c in cells:
            if "\t" in c or "\n" in c or "\r" in c:
                raise ValueError("cell holds a tab or line break: %r" % c)
        lines.append("\t".join(cells))
    return "\n".join(lines)


# ---------------------------------------------------------------------------------------------


def ship_cost_star(ship):
    if isinstance(ship.price, tuple):
        return ship.price[1]
    # Gold models still carry a star figure: it scales their repair and upgrade prices.
    return max(2, round(ship.price / 2000))


def ship_rows():
    rows = []
    for s in SHIPS:
        star_model = isinstance(s.price, tuple)
        cost_star = ship_cost_star(s)
        cost_coin = 0 if star_model else s.price
        sale = cost_star * 400 if star_model else s.price // 2
        caps = [0] * 6
        for k, v in s.caps.items():
            caps[TYPE_INDEX[k]] = v
        durability = int(40 + 0.45 * s.length)
        if star_model:
            durability = int(durability * 1.2)
        wear = max(400, int(round(s.range * 0.35, -1)))
        width = min(540, 150 + s.length)
        range_col = s.range * 5 // 4  # the game reads range as this column * 0.8
        assert range_col * 4 == s.range * 5, s.id
        row = [
            s.id, s.level, s.name, s.pic + ".png", s.category,
            s.length, s.dwt, s.real_cap, s.crew,
            cost_star, cost_coin, 1, 1, 1, 0, sale, s.size,
        ] + caps + [
            sum(caps), float(s.knots), float(s.knots), range_col, range_col, 0, s.luck,
            "shipDesc%d" % s.id, s.real_type, 0, 0, 0, 0, width, durability, 0, 0, 0, wear, 0,
        ]
        assert len(row) == 43
        rows.append(row)
    header = [
        "id", "level", "name", "image", "category", "length_m", "deadweight_t", "real_capacity",
        "crew", "cost_star", "cost_gold", "k11", "k12", "k13", "k14", "sale_price", "size_level",
        "cap_people", "cap_container", "cap_grain", "cap_oil", "cap_lng", "cap_metal", "cap_total",
        "speed_knots", "normal_speed", "distance", "range", "k28", "luck", "description",
        "real_type", "k32", "k33", "k34", "k35", "image_width", "durability", "k38", "k39", "k40",
        "wear_distance", "k42",
    ]
    return table(header, rows)


def goods_rows():
    header = ["id", "name", "type", "lot", "chance", "base_fee", "star"]
    rows = [[g.id, g.name, g.type, g.lot, g.chance, g.base, g.star] for g in catalogue.GOODS]
    return table(header, rows)


def upgrade_rows():
    header = [
        "level", "exp_to_next", "levelup_gold", "levelup_stars", "world_item_gold", "total_exp",
        "target_minutes", "ship_upgrade_cost", "ship_upgrade_minutes",
    ]
    rows = []
    total = 0
    for level in range(1, progression.MAX_LEVEL + 1):
        rows.append([
            level,
            progression.exp_to_next(level),
            progression.level_up_gold(level),
            progression.level_up_stars(level),
            progression.world_item_gold(level),
            total,
            int(round(progression.target_hours(level) * 60)),
            progression.ship_upgrade_cost(level),
            progression.ship_upgrade_minutes(level),
        ])
        total += progression.exp_to_next(level)
    return table(header, rows)


def item_rows():
    header = [
        "id", "name", "text", "type", "shop_page", "bonus_percent", "amount", "order", "star_price",
        "v9", "icon", "badge",
    ]
    rows = [
        [i.id, i.name, "", i.type, i.page, i.bonus, i.amount, i.order, i.price, 0, i.icon, ""]
        for i in catalogue.ITEMS
    ]
    return table(header, rows)


def news_rows():
    header = [
        "id", "kind", "region", "tag", "c4", "c5", "c6", "minutes", "people", "container", "grain",
        "lng", "oil", "n13", "n14", "seconds", "port1", "port2", "port3", "port4", "port5",
    ]
    rows = []
    for n in catalogue.NEWS + regional_news.NEWS:
        ports = list(n.ports) + [0] * (5 - len(n.ports))
        assert len(ports) == 5, n.id
        rows.append([
            n.id, "뉴스", n.region, n.tag, "", "", "", n.minutes, n.people, n.container, n.grain,
            n.lng, n.oil, 0, 0, n.minutes * 60,
        ] + ports)
    return table(header, rows)


def humor_rows():
    header = ["id", "port", "gold", "seconds", "picture", "text"]
    rows = [[h.id, h.port, h.gold, h.seconds, h.picture, "humor%d" % h.id] for h in catalogue.HUMOR]
    return table(header, rows)


def skill_value(skill, level):
    if level == 0:
        return 0.0
    step = (skill.v20 - skill.v1) / 19.0
    return round(skill.v1 + step * (level - 1), 1)


def skill_rows():
    levels = list(range(21))
    header = ["id", "work", "category", "name"] + ["lv%d" % i for i in levels]
    second = ["-", "-", "-", "-"] + [str(i) for i in levels]
    rows = [second]
    for s in catalogue.SKILLS:
        rows.append([s.id, s.work, s.category, s.name] + [skill_value(s, i) for i in levels])
    return table(header, rows)


def costume_rows():
    header = [
        "id", "name", "employee_name", "t3", "t4", "t5", "unlock_type", "unlock_value", "t8",
        "salary", "n10", "star_price", "n12",
    ]
    rows = [
        [c.id, c.name, c.employee, "", "", "", "레벨", str(c.level), "", catalogue.COSTUME_SALARY, 0, c.price, 0]
        for c in catalogue.COSTUMES
    ]
    return table(header, rows)


TABLES = {
    "db_ship.tsv": ship_rows,
    "db_goods.tsv": goods_rows,
    "db_upgrade.tsv": upgrade_rows,
    "db_items.tsv": item_rows,
    "db_news.tsv": news_rows,
    "db_humor.tsv": humor_rows,
    "db_skill.tsv": skill_rows,
    "db_costume.tsv": costume_rows,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("--out", default=DATA, help="folder to write (default assets/data)")
    args = parser.parse_args()

    stale = []
    for name, build in TABLES.items():
        text = build()
        path = os.path.join(args.out, name)
        if args.check:
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != text:
                stale.append(name)
        else:
            os.makedirs(args.out, exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
    if stale:
        print("out of date: %s (run python3 tools/economy/build_tables.py)" % ", ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
