// The data entry walk-through: four screens of fields (texts, integers,
// reals, yes/no answers) and an end screen that offers to start again.
#pragma once

#include <cstdint>
#include <string>

struct DemoRecord {
  uint8_t Boolean1, Boolean2, Boolean3, Boolean4;
  double Real1, Real2, Real3;
  double RealTotal;
  int16_t Integer1, Integer2, Integer3;
  int16_t IntegerTotal;
  std::string FirstName, LastName, Address1, Address2, City, State, Zip;
};

// Every text empty, every number and total 0, every yes/no answer No.
void ClearDemoRecord(DemoRecord& record);

// Runs the five screens from screen 1 on a cleared record until the end
// screen is answered No; returns with FieldNo 1.
void DataEntryDemo();

// The screens. Each draws itself, runs its fields and moves ScreenNo by the
// way it was left (the end screen sets ScreenNo itself: 1 again or 6).
void StringsScreen(DemoRecord& record);
void IntegersScreen(DemoRecord& record);
void RealsScreen(DemoRecord& record);
void BooleansScreen(DemoRecord& record);
void EndOfDemoScreen();

// Recompute a total from its three values and show it under them.
void ShowIntegerTotal(DemoRecord& record);
void ShowRealTotal(DemoRecord& record);
