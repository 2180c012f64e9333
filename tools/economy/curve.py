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
    def __init__(self, pid, name, price, size, order_base, region, shares):
        self.id = pid
        self.name = name
        self.price = price
        self.size = size
        self.order_base = order_base
        self.region = region
        self.shares = shares  # percent by goods type 0..4


def load_world():
    """Ports, sail distances and start regions of db_port, db_portDist and db_startPort."""
    rows = read_table("db_port.tsv")
    starts = read_table("db_startPort.tsv")
    dist_rows = read_table("db_portDist.tsv")
    if not (rows and starts and dist_rows):
        return None
    ports = {}
    for r in rows:
        if len(r) < 31 or to_int(r[0]) <= 0 or to_int(r[1]) != 0:
            continue
        size = max(1, to_int(r[16]))
        # order shares by category: columns 30 people, 27 container, 25 grain, 28 oil, 29 lng
        shares = [to_int(r[30]), to_int(r[27]), to_int(r[25]), to_int(r[28]), to_int(r[29])]
        if size > 2:
            shares[3] = shares[4] = 0
        ports[to_int(r[0])] = Port(to_int(r[0]), r[3] or r[2], to_int(r[17]), size,
                                   max(1, to_int(r[11])), r[5], shares)
    ids = [to_int(c) for c in dist_rows[0]]  # the line of destination ids
    dist = {}
    for r in dist_rows[1:]:
        if len(r) < 2 or to_int(r[1]) <= 0:
            continue
        a = to_int(r[1])
        for j in range(2, min(len(r), len(ids))):
            d = to_int(r[j])
            if ids[j] > 0 and d > 0 and a in ports and ids[j] in ports:
                dist.setdefault(a, {}).setdefault(ids[j], d)
    regions = {}
    for r in starts:
        if len(r) >= 2 and r[0] and to_int(r[1]) in ports:
            regions.setdefault(r[0], []).append(ports[to_int(r[1])])
    return ports, dist, regions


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


def order_types(port, dest, order_max):
    """Goods types an emptied port offers towards dest, evenly weighted: the generator draws the
    five types evenly and keeps a type only while its share leaves room for it; next to a size-1
    port it turns oil into passengers and gas into containers."""
    limits = [int(order_max * share / 100) for share in port.shares]
    weights = [0.0] * TYPES
    for t in range(TYPES):
        u = t
        if port.size <= 1 or dest.size <= 1:
            u = {3: 0, 4: 1}.get(t, t)
        if limits[u] > 0:
            weights[u] += 1
    total = sum(weights)
    return [w / total for w in weights] if total else weights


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
    def __init__(self, tables, world, region):
        self.t = tables
        self.ports, self.dist, regions = world
        self.region = region
        self.owned = list(regions[region])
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
        self.log = []
        self.first_port = None
        self.income_window = []
        self.spent = {"ports": 0, "ships": 0, "slots": 0, "upgrades": 0, "size": 0, "staff": 0,
                      "repairs": 0}

    def model(self, mid):
        for m in self.models:
            if m.id == mid:
                return m
        raise KeyError(mid)

    def bonuses(self):
        """Staff assumed to grow with the level (percent figures as fractions)."""
        x = min(1.0, self.level / 80.0)
        return {
            "speed": 1 + 0.25 * x,        # captain, officer and engineer sailing speed
            "range": 1 + 0.30 * x,
            "price": 0.30 * x,            # crew "price" skills on delivery income
            "income": 0.25 * x,           # secretaries' income rate
            "exp": 0.30 * x,
            "order_speed": -20.0 * x,     # port managers
            "fee": 0.10 * x,              # port managers' order fee
        }

    def flows(self, b):
        """Orders per hour on every route between owned ports: [type, smaller size, miles,
        fee factor, orders per hour]."""
        owned = {p.id: p for p in self.owned}
        out = []
        for p in self.owned:
            dests = [(owned[q], d) for q, d in self.dist.get(p.id, {}).items() if q in owned]
            if not dests:
                continue
            rate = 3600.0 / refill_seconds(p.size, b["order_speed"] if self.level >= 8 else 0)
            for q, d in dests:
                mix = order_types(p, q, p.order_base)
                f = (1 + 0.05 * p.size) * (1 + 0.05 * q.size)
                for t in range(TYPES):
                    if mix[t] > 0:
                        out.append([t, min(p.size, q.size), d, f, rate * mix[t] / len(dests)])
        return out

    def order_value(self, t, miles, f, b):
        fee = (self.t["base"][t] + 0.25 * miles) * f * (1 + b["fee"])
        return fee - distance_cost(miles)

    def rates(self):
        """Gold per hour, experience per hour, spare ship room (orders per hour) and the
        average order value of the current fleet and ports."""
        b = self.bonuses()
        slow = 1.0
        for _ in range(2):
            flows = self.flows(b)
            gold = exp = spare = voyages = 0.0
            values = []
            full_sum = 0.0
            ships = [s for s in self.fleet if s.busy <= 0]
            for s in sorted(ships, key=lambda s: (-s.m.size, -s.m.range)):
                reach = s.range(b["range"])
                mine = [fl for fl in flows
                        if s.m.caps[fl[0]] > 0 and fl[1] >= s.m.size and fl[2] <= reach and fl[4] > 0]
                cap = sum(s.m.caps[t] for t in range(TYPES))
                if not mine:
                    spare += cap * 2
                    continue
                # The player gives the long routes to the ship: they pay and teach the most.
                mine.sort(key=lambda fl: -fl[2])
                carried = 0.0
                miles_sum = 0.0
                speed = s.speed(b["speed"])
                for fl in mine:
                    miles = (miles_sum + fl[4] * fl[2]) / (carried + fl[4])
                    v = 3600.0 / (miles * 0.25 / speed * 60 / 5.15 + HANDLING * slow)
                    room = cap * v - carried
                    if room <= 0:
                        break
                    take = min(fl[4], room)
                    fl[4] -= take
                    carried += take
                    miles_sum += take * fl[2]
                    val = self.order_value(fl[0], fl[2], fl[3], b)
                    gold += take * val
                    values.append(val)
                miles = miles_sum / carried if carried else 0.0
                v = 3600.0 / (miles * 0.25 / speed * 60 / 5.15 + HANDLING * slow)
                sailed = min(v, carried)  # a voyage needs at least one order
                voyages += sailed
                full_sum += (carried / (cap * v)) ** 2
                exp += sailed * miles
                spare += cap * v - carried
                gold -= sailed * s.m.cost_star * 250.0 / max(1, s.m.durability)  # repairs
            slow = max(1.0, voyages * HANDLING / (3600.0 * ATTENTION))
        self.unmet = [0.0] * TYPES
        for fl in flows:
            self.unmet[fl[0]] += fl[4]
        self.supplied = sum(fl[4] for fl in self.flows(b))
        avg = sum(values) / len(values) if values else 300.0
        full = full_sum / max(1, len(self.fleet))
        gold *= (1 + 0.25 * full) * (1 + b["price"] + b["income"])
        gold *= 1.12  # port gift boxes return about a tenth of the trade volume
        gold *= 1.04  # VIP orders: three quarters more on an order now and then
        exp *= 1 + b["exp"]
        return gold, exp, spare, avg

    # --- purchases -------------------------------------------------------------------------------
    def candidates(self):
        """The three newest gold models of every category the shop sells."""
        by_cat = {}
        for m in self.models:
            if m.level > self.level or m.category == "Metal" or m.star_model:
                continue
            by_cat.setdefault(m.category, []).append(m)
        out = []
        for ms in by_cat.values():
            out += sorted(ms, key=lambda m: -m.level)[:3]
        return out

    def next_port(self):
        """The port the player saves for, or None when the level allows no more ports."""
        if len(self.owned) >= self.level:
            return None
        owned = {p.id for p in self.owned}
        near = {q for p in self.owned for q in self.dist.get(p.id, {}) if q not in owned}
        if not near:
            return None
        # The cheapest reachable port, or the biggest one that costs under half of the gold.
        near = sorted((self.ports[q] for q in near), key=lambda p: (p.price, p.id))
        rich = [p for p in near if port_price(p, len(self.owned)) * 2 <= self.gold]
        return max(rich, key=lambda p: (p.size, -p.price)) if rich else near[0]

    def spare_gold(self):
        """Gold the player may spend on extras while saving for the next port."""
        p = self.next_port()
        return self.gold - (port_price(p, len(self.owned)) if p else 0)

    def try_buy_port(self):
        p = self.next_port()
        if p is None:
            return False
        price = port_price(p, len(self.owned))
        if self.gold < price:
            return False
        self.gold -= price
        self.spent["ports"] += price
        self.owned.append(p)
        self.stock += p.order_base
        if self.first_port is None:
            self.first_port = self.time
        return True

    def try_buy_ship(self, base_gold, base_exp):
        """Adds the ship that pays for itself within twelve hours, experience counted as gold:
        among the newest affordable models of the goods types left over most, the one that adds
        the most per gold."""
        self.rates()
        budget = self.gold - 0.5 * (self.gold - self.spare_gold())  # half goes to the next port
        wanted = sorted(range(TYPES), key=lambda t: -self.unmet[t])
        for t in wanted:
            ms = [m for m in self.candidates() if m.caps[t] > 0 and m.cost_gold <= budget]
            best = None
            for m in ms:
                self.fleet.append(Ship(m))
                g, e = self.rates()[:2]
                self.fleet.pop()
                gain = (g - base_gold) + (e - base_exp) * max(0.5, base_gold / max(1.0, base_exp))
                if gain * 12 > m.cost_gold and (best is None or gain / m.cost_gold > best[0]):
                    best = (gain / m.cost_gold, m)
            if best is None:
                continue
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
                    if budget < c + m.cost_gold:
                        continue
                    self.gold -= c
                    self.spent["slots"] += c
                    self.slots += 1
            self.gold -= m.cost_gold
            self.spent["ships"] += m.cost_gold
            self.fleet.append(Ship(m))
            return True
        return False

    def try_upgrade(self):
        if sum(1 for s in self.fleet if s.busy > 0) * 4 >= len(self.fleet):
            return False  # keep most of the fleet sailing
        for s in sorted(self.fleet, key=lambda s: -s.m.level):
            if s.busy > 0 or s.speed_level >= 20:
                continue
            c = self.t["upgrade_cost"].get(s.speed_level + 1, 0)
            cost = int(int(c * 1.2) * max(1.0, s.m.cost_star / 25.0))
            if self.spare_gold() >= 6 * cost:
                self.gold -= cost
                self.spent["upgrades"] += cost
                s.speed_level += 1
                s.busy = self.t["upgrade_minutes"].get(s.speed_level, 0) * 60
                return True
        return False

    def try_size_upgrade(self):
        if self.level < 20:
            return False
        for p in sorted(self.owned, key=lambda p: -p.size):
            if p.size >= 4:
                continue
            cost = size_upgrade_cost(p.size)
            if self.spare_gold() >= 4 * cost:
                self.gold -= cost
                self.spent["size"] += cost
                p.size += 1
                return True
        return False

    def try_star_orders(self):
        # Stars beyond a small reserve buy orders: two per star (or a refill of an emptied port).
        if self.stars < 15 or self.stock > 6:
            return False
        self.stars -= 5
        self.stock += 10
        return True

    def try_hire(self):
        want = max(1, int(self.level * 0.6))
        if self.staff >= min(want, self.level):
            return False
        cost = hire_cost(self.staff)
        if self.spare_gold() < 4 * cost:
            return False
        self.gold -= cost
        self.spent["staff"] += cost
        self.staff += 1
        return True

    # --- the clock -----------------------------------------------------------------------------------
    def run(self, max_hours=800.0, stop_level=100):
        step = 0
        gold_rate = exp_rate = spare = 0.0
        avg = 300.0
        while self.level < stop_level and self.time < max_hours * 3600:
            every = DECIDE_EVERY if self.time < 10 * 3600 else DECIDE_EVERY * 6
            if step % every == 0:
                gold_rate, exp_rate, spare, avg = self.rates()
                for _ in range(4):
                    acted = self.try_buy_port() or self.try_buy_ship(gold_rate, exp_rate) or \
                        self.try_size_upgrade() or self.try_upgrade() or self.try_hire() or \
                        self.try_star_orders()
                    if not acted:
                        break
                    gold_rate, exp_rate, spare, avg = self.rates()
            # Orders left from earlier refills are taken by the spare room on the ships.
            extra = min(self.stock, spare * STEP / 3600.0)
            self.stock -= extra
            earned = gold_rate * STEP / 3600.0 + extra * avg
            self.gold += earned
            self.income_window.append(earned)
            if len(self.income_window) > 60:
                self.income_window.pop(0)
            if avg > 0:
                # star goods: about 1.7 percent of the orders, two stars each
                self.stars += (gold_rate * STEP / 3600.0 / avg + extra) * 0.017 * 2
            # Upgrades run on the calendar clock, which also passes while the game is closed.
            for s in self.fleet:
                s.busy -= STEP * 24.0 / HOURS_PER_DAY
            self.salary_clock += STEP
            if self.salary_clock >= HOURS_PER_DAY * 3600:
                self.salary_clock = 0
                pay = self.staff * (200 + 60 * min(19, self.level // 5))
                self.gold -= pay
                self.spent["staff"] += pay
            self.time += STEP
            step += 1
            self.add_exp(exp_rate * STEP / 3600.0 + extra * 600)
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
        hourly = sum(self.income_window) * 3600.0 / (STEP * max(1, len(self.income_window)))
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
    ap.add_argument("--region", help="start region (default: the one with the median first purchase)")
    args = ap.parse_args()

    tables = load_tables()
    world = load_world()
    if world is None:
        sys.exit("curve.py: db_port.tsv, db_portDist.tsv and db_startPort.tsv are needed in assets/data")
    regions = sorted(world[2])
    # The first hour in every start region.
    firsts = []
    for region in regions:
        sim = Sim(tables, world, region).run(max_hours=3.0)
        t = sim.first_port / 3600.0 if sim.first_port is not None else None
        firsts.append((t if t is not None else 99.0, region, sim.level, int(sim.gold)))
    print("first port purchase by start region:")
    for t, region, level, gold in sorted(firsts):
        when = fmt_hours(t) if t < 99 else "not within 3 h"
        print("  %-10s %-14s (level %d, %s gold after 3 h)" % (region, when, level, "{:,}".format(gold)))
    region = args.region or sorted(firsts)[len(firsts) // 2][1]
    sim = Sim(tables, world, region).run()
    print("curve for start region %s:" % region)
    marks = [2, 3, 4, 5, 6, 8, 10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100]
    rows = [r for r in sim.log if args.levels or r[0] in marks]
    if args.markdown:
        print("| level | play time | target | gold on hand | income per hour | ports | ships | stars |")
        print("|---:|---:|---:|---:|---:|---:|---:|---:|")
    else:
        print("%5s %10s %10s %12s %12s %6s %6s %7s" % (
            "level", "time", "target", "gold", "gold/h", "ports", "ships", "stars"))
    for level, hours, gold, hourly, ports, ships, stars in rows:
        target = tables["target"].get(level, 0) / 60.0
        cells = (level, fmt_hours(hours), fmt_hours(target), "{:,}".format(gold),
                 "{:,}".format(hourly), ports, ships, stars)
        if args.markdown:
            print("| %d | %s | %s | %s | %s | %d | %d | %d |" % cells)
        else:
            print("%5d %10s %10s %12s %12s %6d %6d %7d" % cells)
    if sim.level < 100:
        print("level 100 not reached within the simulated time (level %d)" % sim.level)
    total = sum(sim.spent.values())
    print("spent: " + ", ".join("%s %s" % (k, "{:,}".format(int(v))) for k, v in sim.spent.items())
          + " (total %s)" % "{:,}".format(int(total)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
