#!/usr/bin/env python3
"""Evaluates the economy curve from the data tables.

Plays a modelled player through the tables in assets/data: orders refill at the owned ports,
ships carry them, voyages pay by the game's fee and profit rules, and the player buys ports,
ships, ship slots, speed upgrades, port size upgrades and staff as soon as that pays. Prints the
level reached against active play time and the gold figures per level.

    python3 tools/economy/curve.py              summary table
    python3 tools/economy/curve.py --levels     one line per level
    python3 tools/economy/curve.py --markdown   the tables used in docs/economy.md

World data (ports, start ports) is read from db_port.tsv and db_startPort.tsv when they exist;
otherwise a stand-in world is used and the output says so. Standard library only.
"""

import argparse
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "assets", "data")

# --- the modelled player -----------------------------------------------------------------------
STEP = 60.0              # seconds of play per step
DECIDE_EVERY = 5         # steps between purchase decisions
HANDLING = 40.0          # seconds of the player's attention per voyage (load, route, collect)
ATTENTION = 0.8          # share of play time the player spends handling voyages
START_GOLD = 6000
START_STARS = 20
START_SLOTS = 4          # three in a new game, raised to four by the first load
MAX_SLOTS = 30
HOURS_PER_DAY = 2.0      # active play per calendar day: salaries are paid once per day
TYPES = 5                # goods types the ports offer (metal is never generated)


# --- table reading --------------------------------------------------------------------------------
def read_table(name, header_rows=1):
    path = os.path.join(DATA, name)
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    return [line.split("\t") for line in lines[header_rows:] if line.strip()]


def to_int(text):
    text = text.strip()
    digits = ""
    for i, ch in enumerate(text):
        if ch.isdigit() or (i == 0 and ch in "+-"):
            digits += ch
        else:
            break
    try:
        return int(digits)
    except ValueError:
        return 0


def to_float(text):
    try:
        return float(text)
    except ValueError:
        return 0.0


class Model:
    def __init__(self, row):
        self.id = to_int(row[0])
        self.level = to_int(row[1])
        self.name = row[2]
        self.category = row[4]
        self.cost_star = to_int(row[9])
        self.cost_gold = to_int(row[10])
        self.sale = to_int(row[15])
        self.size = to_int(row[16])
        self.caps = [to_int(row[17 + t]) for t in range(6)]
        self.speed = to_float(row[24]) * 0.7
        self.range = int(to_float(row[27]) * 0.8)
        self.durability = to_int(row[37])
        self.wear = to_float(row[41])

    @property
    def star_model(self):
        return self.cost_gold <= 0


class Port:
    def __init__(self, pid, price, size, order_base, region):
        self.id = pid
        self.price = price
        self.size = size
        self.order_base = order_base
        self.region = region


def load_world():
    rows = read_table("db_port.tsv")
    starts = read_table("db_startPort.tsv")
    if rows and starts:
        ports = {}
        for r in rows:
            if len(r) < 23 or to_int(r[0]) <= 0 or to_int(r[1]) != 0:
                continue
            p = Port(to_int(r[0]), to_int(r[17]), max(1, to_int(r[16])), max(1, to_int(r[11])), r[5])
            ports[p.id] = p
        by_region = {}
        for r in starts:
            if len(r) >= 2 and r[0]:
                by_region.setdefault(r[0], []).append(to_int(r[1]))
        # The modelled player starts in the region whose start ports are the smallest group.
        region = min(by_region, key=lambda k: (len(by_region[k]), k))
        start = [ports[i] for i in by_region[region] if i in ports]
        return list(ports.values()), start, "db_port.tsv (start region %s)" % region
    # Stand-in world: 150 ports, many small ones, few large hubs.
    ports = []
    for i in range(150):
        if i < 60:
            size, price = 1, 10000 + i * 600
        elif i < 105:
            size, price = 2, 45000 + (i - 60) * 4000
        elif i < 135:
            size, price = 3, 260000 + (i - 105) * 20000
        else:
            size, price = 4, 900000 + (i - 135) * 120000
        ports.append(Port(i + 1, price, size, 6 + 2 * size, "x"))
    start = [Port(200, 0, 1, 8, "x"), Port(201, 0, 1, 8, "x"), Port(202, 0, 2, 10, "x")]
    return ports, start, "stand-in world (no db_port.tsv yet)"


# --- game rules used by the model -------------------------------------------------------------------
def port_price(port, owned):
    if owned > 24:
        return port.price + 4000 * owned
    if owned >= 13:
        return port.price + 2000 * owned
    if owned >= 6:
        return port.price + 1000 * owned
    return int(port.price * 0.7)


def refill_seconds(size, order_speed):
    t = 900 if size < 2 else 960 - 60 * size
    if order_speed:
        t = int(t + t * order_speed / 100.0)
    return max(t, 60)


def size_upgrade_cost(size):
    s = max(1, size)
    return s * (s ^ 10) * 100000 + size * 100000


def type_mix(size):
    """Share of each goods type among the orders of an emptied port: the generator draws the
    five types evenly, small ports turn oil into passengers and gas into containers, and
    ports above size 2 offer no oil or gas."""
    if size <= 1:
        return [0.4, 0.4, 0.2, 0.0, 0.0]
    if size > 2:
        return [1 / 3.0, 1 / 3.0, 1 / 3.0, 0.0, 0.0]
    return [0.2] * 5


def distance_cost(miles):
    k = 5.0
    if miles > 8000:
        k = 4.5
    elif miles > 7000:
        k = 4.6
    elif miles > 6000:
        k = 4.7
    elif miles > 4000:
        k = 4.8
    elif miles > 2000:
        k = 4.9
    return miles / k


def slot_cost(n):
    return (n // 5) * 500 + n * 1500 - 500


def hire_cost(n):
    return 1000 + 500 * n + 1000 * (n // 10)


# --- the simulation --------------------------------------------------------------------------------
class Ship:
    def __init__(self, model):
        self.m = model
        self.speed_level = 1
        self.busy = 0.0  # seconds left of a running upgrade

    def speed(self, bonus):
        return self.m.speed * (1 + 0.05 * (self.speed_level - 1)) * bonus

    def range(self, bonus):
        return self.m.range * bonus


class Sim:
    def __init__(self, tables):
        self.t = tables
        self.ports_all, start, self.world = load_world()
        self.owned = list(start)
        self.for_sale = sorted((p for p in self.ports_all if p not in self.owned), key=lambda p: p.price)
        self.models = tables["ships"]
        self.fleet = [Ship(self.model(601)), Ship(self.model(100))]
        self.gold = START_GOLD
        self.stars = START_STARS
        self.level = 1
        self.exp = 0
        self.time = 0.0
        self.slots = START_SLOTS
        self.staff = 1
        self.stock = sum(p.order_base for p in self.owned)
        self.salary_clock = 0.0
        self.log = []          # (level, hours, gold, gold per hour, ports, ships, spent)
        self.first_port = None
        self.income_window = []
        self.total_income = 0
        self.spent = {"ports": 0, "ships": 0, "slots": 0, "upgrades": 0, "size": 0, "staff": 0,
                      "repairs": 0}

    def model(self, mid):
        for m in self.models:
            if m.id == mid:
                return m
        raise KeyError(mid)

    # Staff assumed to grow with the level: bonuses in percent.
    def bonuses(self):
        x = min(1.0, self.level / 80.0)
        return {
            "speed": 1 + 0.25 * x,        # three crew members' sailing speed
            "range": 1 + 0.30 * x,
            "price": 0.30 * x,            # crew "price" skills on delivery income
            "income": 0.25 * x,           # secretaries' income rate
            "exp": 0.30 * x,
            "order_speed": -20.0 * x,     # port managers
            "fee": 0.10 * x,              # port managers' order fee
        }

    def distance(self):
        return min(600 + 80 * max(0, len(self.owned) - 3), 4200)

    def supply(self, b):
        """Orders per hour by (type, smallest port size on the route)."""
        a = [[0.0] * 5 for _ in range(TYPES)]
        n = len(self.owned)
        if n < 2:
            return a
        sizes = [p.size for p in self.owned]
        for p in self.owned:
            rate = 3600.0 / refill_seconds(p.size, b["order_speed"] if self.level >= 8 else 0)
            others = [s for s in sizes]
            others.remove(p.size)
            for dest in others:
                s = min(p.size, dest)
                mix = type_mix(s if s <= 1 else p.size)
                for t in range(TYPES):
                    a[t][s] += rate * mix[t] / len(others)
        return a

    def order_value(self, t, miles, size, b):
        base = self.t["base"][t]
        f = (1 + 0.05 * size) * (1 + 0.05 * min(4, size + 0.5))
        fee = (base + 0.25 * miles) * f * (1 + b["fee"])
        return fee - distance_cost(miles)

    def rates(self):
        """Gold and experience per hour of the current fleet and ports."""
        b = self.bonuses()
        a = self.supply(b)
        ships = [s for s in self.fleet if s.busy <= 0]
        d = self.distance()
        plans = []
        for s in ships:
            miles = min(d, 0.75 * s.range(b["range"]))
            sail = miles * 0.25 / s.speed(b["speed"]) * 60 / 5.15
            plans.append([s, miles, sail])
        # The player's attention is shared among voyages.
        voyages = sum(3600.0 / (p[2] + HANDLING) for p in plans)
        busy = voyages * HANDLING
        slow = max(1.0, busy / (3600.0 * ATTENTION))
        gold = exp = 0.0
        spare = 0.0
        values = []
        for s, miles, sail in sorted(plans, key=lambda p: -p[0].m.size):
            v = 3600.0 / (sail + HANDLING * slow)
            carried = 0.0
            cap_rate = 0.0
            for t in range(TYPES):
                c = s.m.caps[t]
                if c <= 0:
                    continue
                want = c * v
                cap_rate += want
                for size in range(4, s.m.size - 1, -1):
                    take = min(want, a[t][size])
                    if take <= 0:
                        continue
                    a[t][size] -= take
                    want -= take
                    carried += take
                    val = self.order_value(t, miles, size, b)
                    gold += take * val
                    values.append(val)
            full = (carried / cap_rate) ** 2 if cap_rate else 0
            gold *= 1.0  # per-ship bonuses applied below
            exp += min(v, carried) * miles
            spare += max(0.0, cap_rate - carried)
            repair = v * s.m.cost_star * 250.0 / max(1, s.m.durability)
            gold -= repair
            s.full = full
        avg_value = sum(values) / len(values) if values else 300.0
        full = sum(getattr(s, "full", 0) for s in ships) / max(1, len(ships))
        gold *= (1 + 0.25 * full) * (1 + b["price"] + b["income"])
        gold *= 1.12  # port gift boxes: about a tenth of the trade volume comes back as gifts
        exp *= 1 + b["exp"]
        return gold, exp, spare, avg_value, slow

    # --- purchases -------------------------------------------------------------------------------
    def candidates(self):
        """The two newest affordable gold models of every category the shop sells."""
        by_cat = {}
        for m in self.models:
            if m.level > self.level or m.category == "Metal" or m.star_model:
                continue
            if m.cost_gold > self.gold * 0.7:
                continue
            by_cat.setdefault(m.category, []).append(m)
        out = []
        for ms in by_cat.values():
            out += sorted(ms, key=lambda m: -m.level)[:2]
        return out

    def try_buy_port(self):
        if not self.for_sale or len(self.owned) >= self.level:
            return False
        p = self.for_sale[0]
        price = port_price(p, len(self.owned))
        if self.gold < price:
            return False
        self.gold -= price
        self.spent["ports"] += price
        self.owned.append(p)
        self.for_sale.pop(0)
        self.stock += p.order_base
        if self.first_port is None:
            self.first_port = self.time
        return True

    def try_buy_ship(self, gold_rate):
        base_gold, base_exp = self.rates()[:2]
        best = None
        for m in self.candidates():
            self.fleet.append(Ship(m))
            g, e = self.rates()[:2]
            self.fleet.pop()
            gain = (g - base_gold) + (e - base_exp) * self.exp_value(base_gold, base_exp)
            if gain <= 0:
                continue
            payback = m.cost_gold / gain
            if payback < 8 and (best is None or payback < best[0]):
                best = (payback, m)
        if best is None:
            return False
        m = best[1]
        if len(self.fleet) >= self.slots:
            if self.slots >= MAX_SLOTS:
                worst = min(self.fleet, key=lambda s: (s.m.level, s.speed_level))
                if worst.m.level + 10 > m.level:
                    return False
                self.fleet.remove(worst)
                self.gold += worst.m.sale
            else:
                c = slot_cost(self.slots)
                if self.gold < c + m.cost_gold:
                    return False
                self.gold -= c
                self.spent["slots"] += c
                self.slots += 1
        self.gold -= m.cost_gold
        self.spent["ships"] += m.cost_gold
        self.fleet.append(Ship(m))
        return True

    def exp_value(self, gold_rate, exp_rate):
        # Gold the player would give for one point of experience: levelling opens ports and
        # ships, so it weighs about as much as the gold itself.
        return max(0.5, gold_rate / max(1.0, exp_rate))

    def try_upgrade(self):
        cost_rows = self.t["upgrade_cost"]
        minutes = self.t["upgrade_minutes"]
        for s in sorted(self.fleet, key=lambda s: -s.m.level):
            if s.busy > 0 or s.speed_level >= 20:
                continue
            c = cost_rows.get(s.speed_level + 1, 0)
            m = max(1.0, s.m.cost_star / 25.0)
            cost = int(int(c * 1.2) * m)
            if self.gold >= 6 * cost:
                self.gold -= cost
                self.spent["upgrades"] += cost
                s.speed_level += 1
                s.busy = minutes.get(s.speed_level, 0) * 60
                return True
        return False

    def try_size_upgrade(self):
        if self.level < 20:
            return False
        for p in sorted(self.owned, key=lambda p: -p.size):
            if p.size >= 4 or p.size < 2:
                continue
            cost = size_upgrade_cost(p.size)
            if self.gold >= 4 * cost:
                self.gold -= cost
                self.spent["size"] += cost
                p.size += 1
                return True
        return False

    def try_hire(self):
        want = max(1, int(self.level * 0.6))
        if self.staff >= min(want, self.level):
            return False
        cost = hire_cost(self.staff)
        if self.gold < 4 * cost:
            return False
        self.gold -= cost
        self.spent["staff"] += cost
        self.staff += 1
        return True

    # --- the clock -----------------------------------------------------------------------------------
    def run(self, max_hours=800.0):
        step = 0
        gold_rate = exp_rate = 0.0
        while self.level < 100 and self.time < max_hours * 3600:
            every = DECIDE_EVERY if self.time < 10 * 3600 else DECIDE_EVERY * 6
            if step % every == 0:
                gold_rate, exp_rate, spare, self.avg_value, self.slow = self.rates()
                for _ in range(4):
                    acted = self.try_buy_port() or self.try_buy_ship(gold_rate) or \
                        self.try_size_upgrade() or self.try_upgrade() or self.try_hire()
                    if not acted:
                        break
                gold_rate, exp_rate, spare, self.avg_value, self.slow = self.rates()
            # Orders left from earlier refills are taken by spare room on the ships.
            extra = min(self.stock, spare * STEP / 3600.0)
            self.stock -= extra
            earned = gold_rate * STEP / 3600.0 + extra * self.avg_value
            self.gold += earned
            self.total_income += max(0.0, earned)
            self.income_window.append(earned)
            if len(self.income_window) > 120:
                self.income_window.pop(0)
            self.stars += gold_rate * STEP / 3600.0 / self.avg_value * 0.015 * 2 if self.avg_value else 0
            gained = exp_rate * STEP / 3600.0 + extra * self.distance()
            # Upgrades run on the calendar clock, which passes while the game is closed too.
            for s in self.fleet:
                s.busy -= STEP * 24.0 / HOURS_PER_DAY
            self.salary_clock += STEP
            if self.salary_clock >= HOURS_PER_DAY * 3600:
                self.salary_clock = 0
                pay = sum(200 + 60 * min(19, int(self.level / 5)) for _ in range(self.staff))
                self.gold -= pay
                self.spent["staff"] += pay
            self.time += STEP
            step += 1
            self.add_exp(gained)
        return self

    def add_exp(self, amount):
        self.exp += amount
        need = self.t["exp"].get(self.level, 0)
        if need <= 0 or self.exp < need:
            return
        self.exp = 0  # the excess is lost at a level-up, as in the game
        self.level += 1
        self.gold += self.t["gold"].get(self.level, 0)
        self.stars += self.t["stars"].get(self.level, 0)
        hourly = sum(self.income_window) * (3600.0 / (STEP * max(1, len(self.income_window))))
        self.log.append((self.level, self.time / 3600.0, int(self.gold), int(hourly),
                         len(self.owned), len(self.fleet), int(self.stars)))


def load_tables():
    ships = read_table("db_ship.tsv")
    goods = read_table("db_goods.tsv")
    upgrade = read_table("db_upgrade.tsv")
    if not (ships and goods and upgrade):
        sys.exit("curve.py: db_ship.tsv, db_goods.tsv and db_upgrade.tsv are needed in assets/data")
    types = {"PEOPLE": 0, "CONTAINER": 1, "GRAIN": 2, "OIL": 3, "LNG": 4}
    base = [[] for _ in range(TYPES)]
    for r in goods:
        if r[2] in types and to_int(r[6]) <= 0:
            base[types[r[2]]].append(to_int(r[5]))
    t = {
        "ships": [Model(r) for r in ships if to_int(r[0]) > 0],
        "base": [sum(b) / len(b) for b in base],
        "exp": {to_int(r[0]): to_int(r[1]) for r in upgrade},
        "gold": {to_int(r[0]): to_int(r[2]) for r in upgrade},
        "stars": {to_int(r[0]): to_int(r[3]) for r in upgrade},
        "target": {to_int(r[0]): to_int(r[6]) for r in upgrade},
        "upgrade_cost": {to_int(r[0]): to_int(r[7]) for r in upgrade},
        "upgrade_minutes": {to_int(r[0]): to_int(r[8]) for r in upgrade},
    }
    return t


def fmt_hours(h):
    if h < 1:
        return "%d min" % round(h * 60)
    return "%.1f h" % h


def main():
    ap = argparse.ArgumentParser(description="Evaluates the economy curve from the data tables.")
    ap.add_argument("--levels", action="store_true", help="one line per level")
    ap.add_argument("--markdown", action="store_true", help="markdown tables for the docs")
    args = ap.parse_args()

    tables = load_tables()
    sim = Sim(tables).run()
    print("world: %s" % sim.world)
    if sim.first_port is not None:
        print("first port bought after %s of play" % fmt_hours(sim.first_port / 3600.0))
    marks = [2, 3, 4, 5, 6, 8, 10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100]
    rows = [r for r in sim.log if args.levels or r[0] in marks]
    if args.markdown:
        print("| level | play time | target | gold on hand | income per hour | ports | ships |")
        print("|---:|---:|---:|---:|---:|---:|---:|")
    else:
        print("%5s %10s %10s %12s %12s %6s %6s %7s" % (
            "level", "time", "target", "gold", "gold/h", "ports", "ships", "stars"))
    for level, hours, gold, hourly, ports, ships, stars in rows:
        target = tables["target"].get(level, 0) / 60.0
        if args.markdown:
            print("| %d | %s | %s | %s | %s | %d | %d |" % (
                level, fmt_hours(hours), fmt_hours(target), "{:,}".format(gold),
                "{:,}".format(hourly), ports, ships))
        else:
            print("%5d %10s %10s %12s %12s %6d %6d %7d" % (
                level, fmt_hours(hours), fmt_hours(target), "{:,}".format(gold),
                "{:,}".format(hourly), ports, ships, stars))
    if sim.level < 100:
        print("level 100 not reached within the simulated time (level %d)" % sim.level)
    total = sum(sim.spent.values())
    print("spent: " + ", ".join("%s %s" % (k, "{:,}".format(int(v))) for k, v in sim.spent.items())
          + " (total %s)" % "{:,}".format(int(total)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
