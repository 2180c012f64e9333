"""Ship catalogue design data: real-world ship types for every category.

Each entry is one catalogue model. Numbers are in game units:
  knots    real service speed; the game sails at knots * 0.7
  range    miles per leg before crew skills (the table stores range / 0.8)
  caps     orders the ship carries per goods type (one order = one unit)
  size     size level 1..4 (shown as Class 4..1); a ship enters ports whose size is at least this
  price    gold price, or ("star", n) for a model sold for stars
"""

from collections import namedtuple

Ship = namedtuple(
    "Ship",
    "id level name category pic real_type length dwt real_cap crew knots range caps size price luck",
)

P, C, G, O, L, M = "P", "C", "G", "O", "L", "M"


def star(n):
    return ("star", n)


# Oil and gas cargo is only offered between mid-size ports, so tankers and gas carriers stay at
# size level 2 or below: a bigger hull could never reach the terminals that ship its cargo.
SHIPS = [
    # People: ferries to cruise ships
    Ship(100, 1, "항만 여객선", "People", "ship_people_1", "Harbour passenger ferry", 35, 80, 150, 4, 12.0, 1400, {P: 3}, 1, 12000, 8),
    Ship(101, 3, "쾌속 쌍동선", "People", "ship_people_2", "Fast catamaran ferry", 40, 40, 350, 5, 32.0, 900, {P: 2}, 1, 27000, 6),
    Ship(102, 7, "연안 여객선", "People", "ship_people_3", "Coastal passenger ferry", 90, 900, 800, 14, 18.0, 2000, {P: 4}, 1, 54000, 8),
    Ship(103, 11, "로팩스 페리", "People", "ship_people_4", "Ro-pax ferry", 180, 6000, 1500, 40, 21.0, 2800, {P: 5, C: 2}, 2, 130000, 8),
    Ship(104, 16, "파랑관통 고속선", "People", "ship_people_5", "Wave-piercing high-speed catamaran", 112, 800, 1000, 20, 38.0, 1800, {P: 5}, 2, star(80), 18),
    Ship(105, 22, "탐험 크루즈선", "People", "ship_people_6", "Expedition cruise ship", 130, 2500, 250, 110, 16.0, 7000, {P: 6}, 2, 360000, 14),
    Ship(106, 29, "크루즈 페리", "People", "ship_people_7", "Cruise ferry", 210, 8000, 2800, 180, 23.0, 3500, {P: 8, C: 3}, 3, 720000, 10),
    Ship(107, 37, "중형 크루즈선", "People", "ship_people_8", "Mid-size cruise ship", 260, 9000, 2000, 800, 21.0, 8000, {P: 10}, 3, 1400000, 10),
    Ship(108, 48, "대형 크루즈선", "People", "ship_people_9", "Large cruise ship", 300, 11000, 4000, 1400, 22.0, 9000, {P: 12}, 3, 3200000, 12),
    Ship(109, 58, "대양 정기 여객선", "People", "ship_people_10", "Ocean liner", 345, 19000, 2700, 1250, 28.0, 10000, {P: 12}, 4, star(350), 25),
    Ship(110, 68, "초대형 크루즈선", "People", "ship_people_11", "Mega cruise ship", 362, 20000, 6700, 2200, 22.6, 10000, {P: 15}, 4, 11000000, 12),
    Ship(111, 86, "차세대 크루즈선", "People", "ship_people_12", "LNG-fuelled next-generation cruise ship", 365, 21000, 7000, 2300, 23.0, 11000, {P: 17}, 4, 27000000, 14),
    # Container: feeders to the largest carriers
    Ship(200, 2, "소형 피더선", "Container", "ship_container_1", "Small container feeder (300 TEU)", 100, 4000, 300, 10, 13.0, 1500, {C: 3}, 1, 18000, 6),
    Ship(201, 5, "피더 컨테이너선", "Container", "ship_container_2", "Feeder container ship (1,000 TEU)", 150, 13000, 1000, 14, 17.0, 2400, {C: 4}, 1, 36000, 6),
    Ship(202, 9, "피더맥스", "Container", "ship_container_3", "Feedermax container ship (2,500 TEU)", 190, 33000, 2500, 18, 19.0, 3200, {C: 5}, 2, 78000, 6),
    Ship(203, 14, "핸디사이즈 컨테이너선", "Container", "ship_container_4", "Handysize container ship (3,000 TEU)", 210, 40000, 3000, 20, 20.0, 4200, {C: 6}, 2, 160000, 6),
    Ship(204, 20, "파나막스 컨테이너선", "Container", "ship_container_5", "Panamax container ship (4,500 TEU)", 294, 60000, 4500, 22, 22.0, 5500, {C: 7}, 3, 300000, 6),
    Ship(205, 27, "고속 냉동 컨테이너선", "Container", "ship_container_6", "Fast reefer container ship", 200, 25000, 2200, 22, 24.0, 6000, {C: 7}, 2, star(150), 20),
    Ship(206, 33, "포스트파나막스 컨테이너선", "Container", "ship_container_7", "Post-Panamax container ship (8,000 TEU)", 330, 100000, 8000, 24, 25.0, 7500, {C: 9}, 3, 1100000, 6),
    Ship(207, 43, "네오파나막스 컨테이너선", "Container", "ship_container_8", "Neo-Panamax container ship (13,000 TEU)", 366, 140000, 13000, 25, 23.0, 9000, {C: 10}, 3, 2300000, 6),
    Ship(208, 55, "초대형 컨테이너선", "Container", "ship_container_9", "Ultra-large container ship (18,000 TEU)", 400, 195000, 18000, 25, 22.0, 11000, {C: 12}, 4, 5100000, 6),
    Ship(209, 66, "메가맥스 컨테이너선", "Container", "ship_container_10", "Megamax container ship (24,000 TEU)", 400, 240000, 24000, 26, 22.0, 12000, {C: 14}, 4, 9600000, 6),
    Ship(210, 79, "메탄올 추진 컨테이너선", "Container", "ship_container_11", "Methanol-fuelled container ship (16,000 TEU)", 350, 180000, 16000, 24, 23.0, 12000, {C: 13}, 4, star(600), 22),
    Ship(211, 95, "차세대 컨테이너선", "Container", "ship_container_12", "Next-generation container ship (26,000 TEU)", 400, 250000, 26000, 26, 23.0, 13000, {C: 16}, 4, 42000000, 8),
    Ship(212, 100, "하보베일 기함", "Container", "ship_container_13", "Harbovale flagship container ship", 400, 250000, 24000, 28, 26.0, 14000, {C: 16}, 4, 60000000, 30),
    # Multipurpose: general cargo that takes containers and bulk alike
    Ship(601, 1, "다목적 화물 연안선", "Container", "ship_multi_1", "General cargo coaster", 80, 3000, 120, 7, 11.0, 1300, {C: 2, G: 2}, 1, 15000, 8),
    Ship(602, 18, "다목적 화물선", "Container", "ship_multi_2", "Multipurpose cargo ship", 140, 12000, 600, 16, 15.0, 5000, {C: 4, G: 3, M: 2}, 2, 260000, 10),
    Ship(603, 40, "중량물 운반선", "Container", "ship_multi_3", "Heavy-lift multipurpose ship", 170, 20000, 1000, 20, 17.0, 8000, {C: 6, G: 5, M: 4}, 3, 1800000, 12),
    # Grain: dry bulk carriers
    Ship(300, 4, "소형 벌크선", "Grain", "ship_grain_1", "Mini bulk carrier", 90, 5000, 5000, 8, 11.0, 1800, {G: 3}, 1, 24000, 6),
    Ship(301, 8, "핸디사이즈 벌크선", "Grain", "ship_grain_2", "Handysize bulk carrier", 170, 35000, 35000, 20, 14.0, 3500, {G: 4}, 1, 66000, 6),
    Ship(302, 13, "핸디맥스 벌크선", "Grain", "ship_grain_3", "Handymax bulk carrier", 190, 45000, 45000, 21, 14.0, 4500, {G: 5}, 2, 140000, 6),
    Ship(303, 19, "수프라맥스 벌크선", "Grain", "ship_grain_4", "Supramax bulk carrier", 199, 58000, 58000, 21, 14.5, 5500, {G: 6}, 2, 270000, 6),
    Ship(304, 25, "울트라맥스 벌크선", "Grain", "ship_grain_5", "Ultramax bulk carrier", 200, 64000, 64000, 22, 14.5, 6500, {G: 7}, 2, 510000, 6),
    Ship(305, 32, "자동하역 벌크선", "Grain", "ship_grain_6", "Self-unloading bulk carrier", 225, 70000, 70000, 24, 15.0, 7000, {G: 7}, 2, star(180), 20),
    Ship(306, 38, "파나막스 벌크선", "Grain", "ship_grain_7", "Panamax bulk carrier", 225, 76000, 76000, 22, 14.0, 7500, {G: 8}, 3, 1500000, 6),
    Ship(307, 45, "캄사르막스 벌크선", "Grain", "ship_grain_8", "Kamsarmax bulk carrier", 229, 82000, 82000, 22, 14.5, 8000, {G: 9}, 3, 2500000, 6),
    Ship(308, 57, "케이프사이즈 벌크선", "Grain", "ship_grain_9", "Capesize bulk carrier", 292, 180000, 180000, 24, 14.5, 10000, {G: 11}, 4, 5400000, 6),
    Ship(309, 73, "뉴캐슬맥스 벌크선", "Grain", "ship_grain_10", "Newcastlemax bulk carrier", 300, 208000, 208000, 24, 14.5, 11000, {G: 12}, 4, 14000000, 8),
    # Oil: tankers
    Ship(500, 3, "벙커링 유조선", "Oil", "ship_oil_1", "Bunkering tanker", 70, 3000, 3500, 8, 12.0, 1200, {O: 2}, 1, 21000, 6),
    Ship(501, 6, "연안 유조선", "Oil", "ship_oil_2", "Coastal product tanker", 110, 7000, 8000, 12, 13.0, 2000, {O: 3}, 1, 45000, 6),
    Ship(502, 10, "핸디사이즈 석유제품선", "Oil", "ship_oil_3", "Handysize product tanker", 180, 37000, 42000, 22, 14.0, 3500, {O: 4}, 2, 100000, 6),
    Ship(503, 15, "MR 석유제품선", "Oil", "ship_oil_4", "Medium-range product tanker", 183, 50000, 55000, 23, 14.5, 5000, {O: 5}, 2, 200000, 6),
    Ship(504, 21, "LR1 석유제품선", "Oil", "ship_oil_5", "Long-range product tanker (LR1)", 228, 75000, 85000, 24, 14.5, 6000, {O: 6}, 2, 340000, 6),
    Ship(505, 28, "아프라막스 유조선", "Oil", "ship_oil_6", "Aframax tanker", 245, 110000, 125000, 25, 14.5, 7000, {O: 7}, 2, 750000, 6),
    Ship(506, 35, "셔틀 유조선", "Oil", "ship_oil_7", "Dynamic-positioning shuttle tanker", 280, 150000, 170000, 28, 15.0, 7000, {O: 7}, 2, star(200), 20),
    Ship(507, 41, "수에즈막스 유조선", "Oil", "ship_oil_8", "Suezmax tanker", 274, 160000, 180000, 26, 15.0, 8500, {O: 8}, 2, 1900000, 6),
    Ship(508, 52, "초대형 원유운반선", "Oil", "ship_oil_9", "Very large crude carrier (VLCC)", 333, 300000, 350000, 28, 15.5, 10000, {O: 10}, 2, 4000000, 6),
    Ship(509, 70, "극초대형 원유운반선", "Oil", "ship_oil_10", "Ultra large crude carrier (ULCC)", 380, 440000, 500000, 30, 15.5, 11000, {O: 12}, 2, 13000000, 8),
    # LNG: gas carriers
    Ship(400, 8, "소형 LNG 운반선", "LNG", "ship_lng_1", "Small-scale LNG carrier (7,500 m³)", 100, 4000, 7500, 14, 14.0, 2200, {L: 2}, 1, 72000, 6),
    Ship(401, 12, "LNG 벙커링선", "LNG", "ship_lng_2", "LNG bunkering vessel (18,600 m³)", 135, 10000, 18600, 16, 14.0, 2500, {L: 3}, 1, 140000, 6),
    Ship(402, 17, "중형 LNG 운반선", "LNG", "ship_lng_3", "Mid-size LNG carrier (30,000 m³)", 180, 20000, 30000, 20, 16.0, 5000, {L: 4}, 2, 250000, 6),
    Ship(403, 24, "모스형 LNG 운반선", "LNG", "ship_lng_4", "Moss-type LNG carrier (145,000 m³)", 290, 75000, 145000, 28, 19.5, 7000, {L: 5}, 2, 480000, 6),
    Ship(404, 31, "멤브레인형 LNG 운반선", "LNG", "ship_lng_5", "Membrane LNG carrier (174,000 m³)", 295, 85000, 174000, 28, 19.5, 8000, {L: 6}, 2, 990000, 6),
    Ship(405, 39, "쇄빙 LNG 운반선", "LNG", "ship_lng_6", "Arctic icebreaking LNG carrier", 299, 96000, 172000, 30, 19.5, 8000, {L: 6}, 2, star(250), 20),
    Ship(406, 47, "Q-Flex LNG 운반선", "LNG", "ship_lng_7", "Q-Flex LNG carrier (216,000 m³)", 315, 110000, 216000, 30, 19.5, 9500, {L: 8}, 2, 2900000, 6),
    Ship(407, 62, "Q-Max LNG 운반선", "LNG", "ship_lng_8", "Q-Max LNG carrier (266,000 m³)", 345, 130000, 266000, 30, 19.5, 10500, {L: 9}, 2, 7800000, 6),
    Ship(408, 80, "차세대 LNG 운반선", "LNG", "ship_lng_9", "Dual-fuel next-generation LNG carrier", 300, 100000, 200000, 28, 19.5, 11500, {L: 10}, 2, 22000000, 8),
    # Metal: ore and steel carriers. The shop and the new-ship notice never offer them, so they
    # sail the world as rival traffic.
    Ship(700, 12, "강재 운반선", "Metal", "ship_metal_1", "Steel coil carrier", 170, 30000, 30000, 20, 14.0, 4000, {M: 4}, 2, 140000, 6),
    Ship(701, 34, "광석 운반선", "Metal", "ship_metal_2", "Ore carrier", 290, 170000, 170000, 24, 14.5, 9000, {M: 8}, 3, 1300000, 6),
    Ship(702, 64, "초대형 광석운반선", "Metal", "ship_metal_3", "Very large ore carrier", 362, 400000, 400000, 30, 14.5, 11000, {M: 12}, 4, 8400000, 6),
]

# Description keys are per model ("shipDesc%d" with the id); the texts live in the tables fragment.
