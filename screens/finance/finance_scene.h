#pragma once
// The finance screen: the last thirty days of the company as five line charts (gold held,
// cumulative income, daily income, income per 100 miles, daily stars) with headline figures.
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "screens/common/game_scene.h"

struct _DATARECORD;

// One chart point: its place and the value label drawn above it ("" for none).
struct FinanceChartPoint {
  engine::Vec2 position;
  double value = 0;
  std::string label;
  bool drawn = true;  // false for a day before the company existed
};

// The chart rules as pure functions of the thirty values, for the screen and its tests.
// kind: the panel child of the chart (1 daily gold, 2 per 100 miles, 3 daily stars,
// 4 cumulative income, 5 gold held); top: the chart's highest figure; points before
// firstPoint (days before the company's first day) are not drawn and take no label.
std::vector<FinanceChartPoint> FinanceChartPoints(int kind, const std::vector<double>& values,
                                                  double top, double guard, int firstPoint = 0);
// The first of the thirty points (the last is today) that is on or after the company's first day.
int FinanceFirstPoint(int32_t now, int32_t gameStart);
// A day's gold per 100 miles sailed, with fractions; 0 for a day without miles. The headline
// and the chart both use it.
double FinanceIncomePer100Miles(const _DATARECORD& record);
// The day number shown under point p (counted from 1 on the start day), or 0 for none.
long FinanceDayNumber(int32_t now, int32_t gameStart, int point);

class GameFinanceScene : public GameScene {
 public:
  static constexpr int kPoints = 30;
  static constexpr float kStep = 27;

  static engine::RefPtr<GameFinanceScene> create();
  static engine::RefPtr<engine::Scene> scene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void press_Back(engine::Node* sender, int event) override;

  void setChart();
  void refresh() {}

  int maxCoin() const { return maxCoin_; }
  int totalIncome() const { return totalIncome_; }
  int maxIncomeCoin() const { return maxIncomeCoin_; }
  int maxIncomeStar() const { return maxIncomeStar_; }
  float maxIncomeDist() const { return maxIncomeDist_; }

 protected:
  GameFinanceScene() = default;

 private:
  void update(float dt);
  void timerSec(float dt);
  bool buttonGate();
  void drawChart(engine::Node* chart, int kind, const std::vector<double>& values, double top,
                 double guard, int firstPoint);

  int maxCoin_ = 0;
  int totalIncome_ = 0;
  int maxIncomeCoin_ = 0;
  int maxIncomeStar_ = 0;
  float maxIncomeDist_ = 0;
};
