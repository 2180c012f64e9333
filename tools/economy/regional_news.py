"""Regional news: market events of one region, naming up to five of its ports.

Port ids are those of db_port.tsv. A positive change raises the fee of the orders loaded at the
named ports, a negative one lowers it, per goods category.
"""

from catalogue import News

NEWS = [
    #    id  tag                 region        min  ppl  cont grain lng  oil  ports
    News(16, "rhine_low_water", "유럽", 45, 0, 20, 25, 0, 0, (66, 67, 68, 69)),
    News(17, "lunar_new_year", "동아시아", 40, 40, 20, 0, 0, 0, (1, 2, 3, 4, 9)),
    News(18, "red_sea_detour", "중동", 50, 0, 35, 0, 0, 20, (53, 62, 65, 116, 57)),
    News(19, "bunker_demand", "동남아시아", 35, 0, 0, 0, 20, 30, (25, 26, 27)),
    News(20, "gulf_hurricane", "북아메리카", 30, 0, -10, -10, -20, -20, (129, 130, 131, 132)),
    News(21, "soy_harvest", "남아메리카", 50, 0, 0, 40, 0, 0, (142, 144, 147, 148)),
    News(22, "lng_exports", "오세아니아", 45, 0, 0, 10, 35, 0, (164, 166, 162, 163)),
    News(23, "monsoon", "남아시아", 30, -20, -15, 0, 0, 0, (40, 42, 43, 47, 48)),
    News(24, "cocoa_season", "서아프리카", 45, 0, 30, 0, 0, 0, (102, 103, 104, 105, 107)),
    News(25, "grain_corridor", "유럽", 40, 0, 0, 35, 0, 0, (87, 86, 85, 88, 84)),
    News(26, "qatar_lng", "중동", 50, 0, 0, 0, 40, 10, (56, 50, 52, 51)),
    News(27, "canal_drought", "북아메리카", 40, 0, 30, 15, 0, 0, (137, 138, 135, 139, 157)),
    News(28, "nordic_cruise", "유럽", 45, 45, 0, 0, 0, 0, (90, 89, 93, 97, 95)),
    News(29, "alaska_cruise", "북아메리카", 45, 40, 0, 0, 0, 0, (133, 121, 122, 123, 120)),
    News(30, "typhoon", "동아시아", 25, -25, -20, 0, 0, 0, (13, 12, 22, 7, 17)),
    News(31, "pacific_tourism", "오세아니아", 40, 35, 0, 0, 0, 0, (167, 169, 170, 172, 124)),
]
