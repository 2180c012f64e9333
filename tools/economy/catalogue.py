"""Goods, items, skills, costumes, news and humor design data."""

from collections import namedtuple

# ---------------------------------------------------------------------------------------------
# Goods. Ids are grouped by type in the ranges the order generator draws from; every id of a
# range must exist. star > 0 makes a star goods: no gold fee, stars on delivery, and it is only
# accepted with the given chance in percent when the generator draws it.
Goods = namedtuple("Goods", "id name type lot base star chance")

GOODS = [
    # Passengers 100..107
    Goods(100, "통근객", "PEOPLE", 120, 380, 0, 0),
    Goods(101, "관광객", "PEOPLE", 80, 520, 0, 0),
    Goods(102, "배낭여행객", "PEOPLE", 40, 420, 0, 0),
    Goods(103, "출장 직원", "PEOPLE", 30, 720, 0, 0),
    Goods(104, "수학여행 단체", "PEOPLE", 200, 580, 0, 0),
    Goods(105, "교대 선원", "PEOPLE", 25, 640, 0, 0),
    Goods(106, "크루즈 승객", "PEOPLE", 300, 900, 0, 0),
    Goods(107, "VIP 귀빈", "PEOPLE", 10, 0, 2, 15),
    # Containers 200..209
    Goods(200, "잡화", "CONTAINER", 20, 600, 0, 0),
    Goods(201, "의류", "CONTAINER", 20, 700, 0, 0),
    Goods(202, "가구", "CONTAINER", 40, 800, 0, 0),
    Goods(203, "전자제품", "CONTAINER", 20, 1300, 0, 0),
    Goods(204, "자동차 부품", "CONTAINER", 40, 1050, 0, 0),
    Goods(205, "냉동식품", "CONTAINER", 20, 950, 0, 0),
    Goods(206, "장난감", "CONTAINER", 20, 650, 0, 0),
    Goods(207, "기계 설비", "CONTAINER", 40, 1200, 0, 0),
    Goods(208, "커피 원두", "CONTAINER", 20, 880, 0, 0),
    Goods(209, "의약품", "CONTAINER", 10, 0, 2, 15),
    # Grain and dry bulk 300..311
    Goods(300, "밀", "GRAIN", 1000, 640, 0, 0),
    Goods(301, "옥수수", "GRAIN", 1000, 580, 0, 0),
    Goods(302, "대두", "GRAIN", 1000, 760, 0, 0),
    Goods(303, "쌀", "GRAIN", 1000, 820, 0, 0),
    Goods(304, "보리", "GRAIN", 1000, 540, 0, 0),
    Goods(305, "원당", "GRAIN", 1000, 660, 0, 0),
    Goods(306, "사료", "GRAIN", 1000, 480, 0, 0),
    Goods(307, "유채씨", "GRAIN", 1000, 720, 0, 0),
    Goods(308, "귀리", "GRAIN", 1000, 500, 0, 0),
    Goods(309, "수수", "GRAIN", 1000, 480, 0, 0),
    Goods(310, "비료", "GRAIN", 1000, 600, 0, 0),
    Goods(311, "우량 종자", "GRAIN", 100, 0, 1, 20),
    # Gas 400..406
    Goods(400, "현물 LNG", "LNG", 10000, 1600, 0, 0),
    Goods(401, "장기계약 LNG", "LNG", 10000, 1450, 0, 0),
    Goods(402, "프로판", "LNG", 5000, 1300, 0, 0),
    Goods(403, "부탄", "LNG", 5000, 1250, 0, 0),
    Goods(404, "에틸렌", "LNG", 5000, 1700, 0, 0),
    Goods(405, "암모니아", "LNG", 5000, 1400, 0, 0),
    Goods(406, "액화수소", "LNG", 1000, 0, 3, 10),
    # Oil 500..509
    Goods(500, "원유", "OIL", 10000, 1500, 0, 0),
    Goods(501, "경유", "OIL", 5000, 1350, 0, 0),
    Goods(502, "휘발유", "OIL", 5000, 1400, 0, 0),
    Goods(503, "항공유", "OIL", 5000, 1600, 0, 0),
    Goods(504, "선박용 연료유", "OIL", 5000, 1150, 0, 0),
    Goods(505, "나프타", "OIL", 5000, 1250, 0, 0),
    Goods(506, "윤활유", "OIL", 1000, 1450, 0, 0),
    Goods(507, "팜유", "OIL", 5000, 1050, 0, 0),
    Goods(508, "아스팔트", "OIL", 5000, 1000, 0, 0),
    Goods(509, "바이오 연료", "OIL", 1000, 0, 2, 12),
    # Metal 600..603: no port generates metal orders yet; kept for the ore carriers.
    Goods(600, "철광석", "METAL", 10000, 800, 0, 0),
    Goods(601, "강철 코일", "METAL", 1000, 1050, 0, 0),
    Goods(602, "구리 정광", "METAL", 5000, 1150, 0, 0),
    Goods(603, "알루미늄 괴", "METAL", 1000, 1100, 0, 0),
]

GOODS_RANGES = {"PEOPLE": (100, 8), "CONTAINER": (200, 10), "GRAIN": (300, 12), "LNG": (400, 7), "OIL": (500, 10)}

# ---------------------------------------------------------------------------------------------
# Items. value 6 = amount granted per unit; value 8 = star price in the shop exchange.
# value 4 = shop page (6 gold page, 9 time page, 0 not sold), value 5 = bonus over the smallest
# pack in percent (shown as a badge), value 7 = position on its page.
Item = namedtuple("Item", "id name type page bonus amount order price icon")

ITEMS = [
    Item(10, "골드 주머니", "gold", 6, 0, 3000, 1, 5, "icon_shop_gold_1.png"),
    Item(11, "골드 자루", "gold", 6, 17, 14000, 2, 20, "icon_shop_gold_2.png"),
    Item(12, "골드 상자", "gold", 6, 33, 40000, 3, 50, "icon_shop_gold_3.png"),
    Item(13, "골드 금고", "gold", 6, 50, 135000, 4, 150, "icon_shop_gold_4.png"),
    Item(14, "황금 보물선", "gold", 6, 67, 500000, 5, 500, "icon_shop_gold_5.png"),
    Item(20, "패스 토큰 묶음", "express", 9, 0, 5, 1, 1, "icon_shop_token_1.png"),
    Item(21, "패스 토큰 상자", "express", 9, 20, 30, 2, 5, "icon_shop_token_2.png"),
    Item(22, "패스 토큰 궤짝", "express", 9, 33, 100, 3, 15, "icon_shop_token_3.png"),
    Item(200, "스타 선물", "crystal", 0, 0, 3, 0, 0, "icon_gift_star.png"),
    Item(201, "골드 선물", "gold", 0, 0, 3, 0, 0, "icon_gift_gold.png"),
    Item(202, "친구의 선물", "gold", 0, 0, 300, 0, 0, "icon_gift_friend.png"),
    Item(203, "스타", "crystal", 0, 0, 1, 0, 0, "icon_gift_star.png"),
    Item(204, "골드", "gold", 0, 0, 1, 0, 0, "icon_gift_gold.png"),
    Item(205, "패스 토큰", "express", 0, 0, 1, 0, 0, "icon_gift_token.png"),
]

# ---------------------------------------------------------------------------------------------
# Skills: id, work name, category key, name key, value at level 1, value at level 20.
# Values in between grow linearly and are rounded to tenths. Port order speed and repair cost are
# reductions, so their values are negative.
Skill = namedtuple("Skill", "id work category name v1 v20")

SKILLS = [
    Skill(1, "비서", "경험치", "경험치", 0.5, 5.0),
    Skill(2, "비서", "배 가격", "배 가격", 0.5, 5.0),
    Skill(3, "비서", "정보수집", "정보수집", 1.0, 10.0),
    Skill(4, "비서", "수익률", "회계 관리", 1.0, 10.0),
    Skill(5, "비서", "행운", "행운의 부적", 2.0, 30.0),
    Skill(6, "비서", "능력 향상", "업무 지도", 1.0, 8.0),
    Skill(7, "비서", "수익률", "협상의 달인", 0.8, 8.0),
    Skill(8, "선장", "항해 속도", "순풍 항법", 1.0, 15.0),
    Skill(9, "선장", "항해 거리", "원양 항해", 2.0, 20.0),
    Skill(10, "선장", "가격", "화주 관리", 1.0, 12.0),
    Skill(11, "선장", "능력 향상", "리더십", 1.0, 10.0),
    Skill(12, "선장", "행운", "뱃사람의 감", 2.0, 30.0),
    Skill(13, "선장", "경험치", "경험치", 0.5, 5.0),
    Skill(14, "선장", "수리비", "안전 운항", -2.0, -30.0),
    Skill(15, "항해사", "항해 속도", "최적 항로", 1.0, 12.0),
    Skill(16, "항해사", "항해 거리", "천문 항법", 2.0, 20.0),
    Skill(17, "항해사", "가격", "화물 고박", 1.0, 10.0),
    Skill(18, "항해사", "행운", "기상 예측", 2.0, 25.0),
    Skill(19, "항해사", "경험치", "경험치", 0.5, 5.0),
    Skill(20, "기관사", "항해 속도", "엔진 튜닝", 1.0, 12.0),
    Skill(21, "기관사", "수리비", "예방 정비", -2.0, -30.0),
    Skill(22, "기관사", "항해 거리", "연비 운항", 2.0, 20.0),
    Skill(23, "기관사", "가격", "냉동 설비 관리", 1.0, 10.0),
    Skill(24, "기관사", "경험치", "경험치", 0.5, 5.0),
    Skill(25, "항구", "주문 속도", "주문 속도", -2.0, -40.0),
    Skill(26, "항구", "주문량", "주문량", 5.0, 50.0),
    Skill(27, "항구", "주문 단가", "주문 단가", 1.0, 20.0),
    Skill(28, "항구", "정보수집", "정보수집", 1.0, 10.0),
    Skill(29, "항구", "경험치", "경험치", 0.5, 5.0),
    Skill(30, "항구", "배 가격", "배 가격", 0.5, 5.0),
]

WORK_NAMES = ["비서", "선장", "항해사", "기관사", "항구"]

# ---------------------------------------------------------------------------------------------
# Costumes: id (1..n without gaps), name key, default employee name, unlock level, star price.
# The first four are open from the start: the first secretary is chosen among them.
Costume = namedtuple("Costume", "id name employee level price")

COSTUMES = [
    Costume(1, "클래식 정장", "Mina", 1, 10),
    Costume(2, "세일러 제복", "Leo", 1, 10),
    Costume(3, "오피스 캐주얼", "Hana", 1, 10),
    Costume(4, "갑판 재킷", "Mateo", 1, 10),
    Costume(5, "도선사 유니폼", "Amara", 4, 20),
    Costume(6, "네이비 블레이저", "Lucas", 7, 25),
    Costume(7, "선장 정복", "Yuki", 10, 30),
    Costume(8, "기관사 작업복", "Ingrid", 13, 35),
    Costume(9, "트렌치코트", "Chloé", 17, 40),
    Costume(10, "방수 우비", "Ravi", 21, 45),
    Costume(11, "한복", "Seoyeon", 25, 50),
    Costume(12, "이브닝 드레스", "Isabella", 30, 60),
    Costume(13, "방한 파카", "Dmitri", 35, 70),
    Costume(14, "치파오", "Mei", 40, 80),
    Costume(15, "기모노", "Sakura", 46, 90),
    Costume(16, "사파리 룩", "Kwame", 52, 100),
    Costume(17, "요트 클럽 룩", "Camille", 59, 110),
    Costume(18, "쓰리피스 정장", "Henrik", 65, 130),
    Costume(19, "잠수복", "Marina", 71, 150),
    Costume(20, "극지 탐험복", "Freya", 76, 170),
    Costume(21, "제독 코트", "Victoria", 83, 200),
    Costume(22, "갈라 드레스", "Aurora", 89, 230),
    Costume(23, "카니발 의상", "Thiago", 93, 260),
    Costume(24, "회장님 정장", "Grace", 98, 300),
]

COSTUME_SALARY = 200  # a level-1 employee's salary; paydays recompute it from the level anyway

# ---------------------------------------------------------------------------------------------
# News. region "글로벌" puts the news on one random port (its title holds one %s for the port's
# name); any other region names the ports in the slots. Price changes are in percent on the
# orders loaded at those ports, by category.
News = namedtuple("News", "id tag region minutes people container grain lng oil ports")

GLOBAL = "글로벌"

NEWS = [
    News(1, "cargo_boom", GLOBAL, 40, 0, 30, 10, 0, 0, ()),
    News(2, "cruise_boom", GLOBAL, 40, 40, 0, 0, 0, 0, ()),
    News(3, "dock_strike", GLOBAL, 30, -10, -30, -20, 0, 0, ()),
    News(4, "fuel_shortage", GLOBAL, 30, 0, 0, 0, 30, 45, ()),
    News(5, "bumper_harvest", GLOBAL, 50, 0, 0, 35, 0, 0, ()),
    News(6, "storm_warning", GLOBAL, 20, -30, -15, -15, -15, -15, ()),
    News(7, "expo", GLOBAL, 45, 30, 20, 0, 0, 0, ()),
    News(8, "new_cranes", GLOBAL, 60, 0, 25, 0, 0, 0, ()),
    News(9, "refinery_fire", GLOBAL, 30, 0, 0, 0, 20, 50, ()),
    News(10, "gas_glut", GLOBAL, 40, 0, 0, 0, -25, -15, ()),
    News(11, "harbour_festival", GLOBAL, 45, 35, 0, 0, 0, 0, ()),
    News(12, "inspections", GLOBAL, 30, 0, -10, -20, 0, 0, ()),
    News(13, "car_plant", GLOBAL, 50, 0, 20, 0, 0, 10, ()),
    News(14, "cold_snap", GLOBAL, 35, 0, 0, 0, 40, 20, ()),
    News(15, "silos_full", GLOBAL, 40, 0, 0, -25, 0, 0, ()),
]

# ---------------------------------------------------------------------------------------------
# Humor: small sightings the map screens may float over the sea. port 0 = anywhere;
# gold = reward for tapping it; seconds = how long it stays.
Humor = namedtuple("Humor", "id port gold seconds picture")

HUMOR = [
    Humor(1, 0, 30, 20, "humor_dolphins.png"),
    Humor(2, 0, 20, 20, "humor_seagull.png"),
    Humor(3, 0, 50, 15, "humor_bottle.png"),
    Humor(4, 0, 40, 25, "humor_whale.png"),
    Humor(5, 0, 20, 20, "humor_cook.png"),
    Humor(6, 0, 60, 15, "humor_serpent.png"),
    Humor(7, 0, 30, 20, "humor_turtle.png"),
    Humor(8, 0, 25, 20, "humor_fog.png"),
    Humor(9, 0, 45, 20, "humor_rainbow.png"),
    Humor(10, 0, 35, 20, "humor_parrot.png"),
    Humor(11, 0, 50, 15, "humor_treasure_map.png"),
    Humor(12, 0, 30, 20, "humor_penguins.png"),
]
