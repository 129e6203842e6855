// Control data sets F 301 to F 425: values, ranges, failure texts and their
// line ends, the writer-switch list, the group discharges, the elastic
// constants and the flags these data sets set.
#include <gtest/gtest.h>

#include <string>

#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

// Narrows the control variables to the F 301 to F 425 group, so that one comparison covers the
// group as a whole and a field outside it cannot make a test fail. The result refers into the
// model of r, so r has to stay alive, and not be assigned anew, while it is used.
const ControlsF301to425& group(const test::ControlRead& r) { return r.model->ctl; }

// Every failure: the exit code and the exact end of "boogie". Texts without a
// line end must end the log right after "in control".
TEST(DataSetsF301to425, FailuresEndWithTheirOwnTextAndCode) {
  // One control text with the exit code and log end it must give. The loop below reads each text
  // by itself, so a data set that needs another one before it, as F 337 needs F 308, has to carry
  // it in the same text.
  struct Case {
    const char* control;
    int code;
    // Compared with the very end of the log, so a line end counts: "in control" does not match a
    // log that ends "in control\n". Copy punctuation and capitals exactly when adding a row.
    const char* tail;
  };
  // Many rows sit just past a limit that the read-back test below meets: F 357 refuses -11 where
  // -10 reads, F 360 refuses 1e-6 where 1e-5 reads, and F 397 refuses 2000 where 1000 reads. If
  // such a limit moves, both tests need new numbers.
  const Case cases[] = {
      // Line end after the plain text: F 301 to F 368, F 381, F 410 to F 425.
      {"F 301 -1\n", 1, "Error for F 301 in control\n"},
      {"F 301 none\n", 1, "Error for F 301 in control\n"},
      {"F 305 -1\n", 1, "Error for F 305 in control\n"},
      {"F 314 2 0\n", 1, "Error for F 314 in control\n"},
      {"F 314 0 -1\n", 1, "Error for F 314 in control\n"},
      {"F 317 0 5\n", 1, "Error for F 317 in control\n"},
      {"F 317 99 5\n", 1, "Error for F 317 in control\n"},
      {"F 317 5 0\n", 1, "Error for F 317 in control\n"},
      {"F 317 5\n", 1, "Error for F 317 in control\n"},
      {"F 318 1 -3\n", 1, "Error for F 318 in control\n"},
      {"F 326 -1 0\n", 1, "Error for F 326 in control\n"},
      {"F 330 -1 0\n", 1, "Error for F 330 in control\n"},
      {"F 330 0 2e8\n", 1, "Error for F 330 in control\n"},
      {"F 330 0 -2e8\n", 1, "Error for F 330 in control\n"},
      {"F 331 1\n", 1, "Error for F 331 in control\n"},
      {"F 332 -0.002\n", 1, "Error for F 332 in control\n"},
      {"F 334 0 -1\n", 1, "Error for F 334 in control\n"},
      {"F 335 -0.01\n", 1, "Error for F 335 in control\n"},
      {"F 340 0\n", 1, "Error for F 340 in control\n"},
      {"F 340 10\n", 1, "Error for F 340 in control\n"},
      {"F 341 10\n", 1, "Error for F 341 in control\n"},
      {"F 350 10 20 1 1\n", 1, "Error for F 350 in control\n"},
      {"F 350 20 10 -1 1\n", 1, "Error for F 350 in control\n"},
      {"F 350 20 10 1\n", 1, "Error for F 350 in control\n"},
      {"F 351 1 0.00005\n", 1, "Error for F 351 in control\n"},
      {"F 357 -11 0\n", 1, "Error for F 357 in control\n"},
      {"F 357 0 -1\n", 1, "Error for F 357 in control\n"},
      {"F 358 0 5 1 1 0 0\n", 1, "Error for F 358 in control\n"},
      {"F 358 6 5 1 1 0 0\n", 1, "Error for F 358 in control\n"},
      {"F 358 1 5 1 1 0\n", 1, "Error for F 358 in control\n"},
      {"F 359 -10.5 0\n", 1, "Error for F 359 in control\n"},
      {"F 360 0 1e-6\n", 1, "Error for F 360 in control\n"},
      {"F 361 0 -2.5\n", 1, "Error for F 361 in control\n"},
      {"F 362 4\n", 1, "Error for F 362 in control\n"},
      {"F 363 1\n", 1, "Error for F 363 in control\n"},
      {"F 367 x\n", 1, "Error for F 367 in control\n"},
      {"F 368 2 0.1 0.1\n", 1, "Error for F 368 in control: have not read 6 numbers\n"},
      // F 369 to F 386: texts of their own.
      {"F 369 x\n", 1, "Error for F 369 in control: have not read 1 number\n"},
      {"F 370 1 2 3 4\n", 1, "Error for F 370 in control: have not read 5 integers\n"},
      {"F 370 1 5 4 10 1\n", 1, "Error for F 370 in control\n"},
      {"F 370 1 2 3 299 1\n", 1, "Error for F 370 in control\n"},  // MaxJ 300 - 2 = 298
      {"F 370 1 2 3 4 0\n", 1, "Error for F 370 in control\n"},
      {"F 371 1 2\n", 1, "Error for F 371 in control: have not read 3 integers\n"},
      {"F 372 x\n", 1, "Error for F 372 in control: have not read 1 number\n"},
      {"F 373 x\n", 1, "Error for F 373 in control: have not read 1 number\n"},
      {"F 374 x\n", 1, "Error for F 374 in control: have not read 1 number\n"},
      {"F 375 10001\n", 1, "Error for F 375 in control"},
      {"F 375 -0.5\n", 1, "Error for F 375 in control"},
      {"F 375 x\n", 1, "Error for F 375 in control"},
      {"F 376 1\n", 1, "Error for F 376 in control: Have not read two numbers"},
      {"F 377 x\n", 1, "Error for F 377 in control: Have not read one number"},
      {"F 378 x\n", 1, "Error for F 378 in control: Have not read one number"},
      {"F 379 1 2\n", 1, "Error for F 379 in control: Have not read three numbers"},
      {"F 380 x\n", 1, "Error for F 380 in control: Have not read one number"},
      {"F 381 5 4\n", 1, "Error for F 381 in control\n"},
      {"F 381 5\n", 1, "Error for F 381 in control\n"},
      {"F 382 x\n", 1, "Error for F 382 in control: Have not read one number"},
      {"F 383 x\n", 1, "Error for F 383 in control: Have not read one number"},
      {"F 384 1\n", 1, "Error for F 384 in control: Have not read two numbers"},
      {"F 385 1\n", 1, "Error for F 385 in control: Have not read two numbers"},
      {"F 386 x\n", 1, "Error for F 386 in control: Have not read one number"},
      // No line end: F 387 to F 409.
      {"F 387 -1\n", 1, "Error for F 387 in control"},
      {"F 389 -1\n", 1, "Error for F 389 in control"},
      {"F 395 1 0.5 -0.5\n", 1, "Error for F 395 in control"},
      {"F 397 0 0 0.1 2000\n", 1, "Error for F 397 in control"},
      {"F 397 0 0 1e-7 0.1\n", 1, "Error for F 397 in control"},
      {"F 403 1 -0.1\n", 1, "Error for F 403 in control"},
      {"F 409 1 0\n", 1, "Error for F 409 in control"},
      {"F 409 x\n", 1, "Error for F 409 in control"},
      // Line end again from F 410 on.
      {"F 410 1e6 0.6 0\n", 1, "Error for F 410 in control\n"},
      {"F 410 1e6 0.5 0\n", 1, "Error for F 410 in control\n"},  // lambda would divide by zero
      {"F 410 1e4 0.3 0\n", 1, "Error for F 410 in control\n"},
      {"F 410 6e10 0.3 0\n", 1, "Error for F 410 in control\n"},
      {"F 410 1e6 0.3 -1\n", 1, "Error for F 410 in control\n"},
      {"F 410 1e6 0.3\n", 1, "Error for F 410 in control\n"},
      {"F 411 -1\n", 1, "Error for F 411 in control\n"},
      {"F 416 -1\n", 1, "Error for F 416 in control\n"},
      {"F 416 3\n", 1, "Error for F 416 3 in control\n"},
      {"F 416 3 -2\n", 1, "Error for F 416 3 in control\n"},
      {"F 418 10.5\n", 1, "Error for F 418 in control\n"},
      {"F 421 -100\n", 1, "Error for F 421 in control\n"},
      {"F 425 -1\n", 1, "Error for F 425 in control\n"},
      // F 337: MPI first, then count, block, group and discharge.
      {"F 337 2 3 1.0\n", -1,
       "Error in control file. The F 337 data set can only be used\nwhen preceded by an F 308 (MPI) data set\n\n"},
      {"F 308 0\nF 337 2 3 1.0\n", -1,
       "Error in control file. The F 337 data set can only be used\nwhen preceded by an F 308 (MPI) data set\n\n"},
      {"F 308 2\nF 337 2 3\n", 1, "Error for F 337 in control: have not read three numbers\n"},
      {"F 308 2\nF 337 2 10 5.0\n", 1, "Error for F 337 in control: 2nd integer not between 1 and 9\n"},
      {"F 308 2\nF 337 2 0 5.0\n", 1, "Error for F 337 in control: 2nd integer not between 1 and 9\n"},
      {"F 308 2\nF 337 2 3 -1.0\n", 1, "Error for F 337, group 2, block 3: discharge is too low\n"},
      {"F 308 2\nF 337 100 3 1.0\n", 1, "Error for F 337 in control\n"},
      {"F 308 2\nF 337 -1 3 1.0\n", 1, "Error for F 337 in control\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // A new read for each row starts from the defaults again, so a value stored by an earlier row
    // cannot change the outcome of a later one.
    auto r = readControl(c.control);
    // ASSERT leaves the whole test at the first row whose read completes, and later rows are then
    // not run. The code and the text are checked with EXPECT, which lets the loop go on to the
    // next row.
    ASSERT_TRUE(r.exited) << r.log;
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.logEndsWith(c.tail)) << r.log;
  }
}

// A failing data set keeps what it read before the check.
TEST(DataSetsF301to425, ValuesReadBeforeAFailureStayStored) {
  // The refused 10001 lands in WaterLevelF41, which F 375 shares with F 41: the number is stored
  // first and tested after.
  auto r = readControl("F 375 10001\n");
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.model->ctl.WaterLevelF41, 10001.0);
  EXPECT_EQ(r.model->ctl.WaterLevelSource, 0);  // set only when the checks pass

  r = readControl("F 416 3 -2\n");
  ASSERT_TRUE(r.exited);
  // Both numbers are in place before the test on the second one fails, so 3 and the refused -2.0
  // remain.
  EXPECT_EQ(r.model->ctl.F416Option, 3);
  EXPECT_EQ(r.model->ctl.F416Value, -2.0);

  // A refused group index touches nothing in the discharge table.
  r = readControl("F 308 2\nF 337 100 3 1.0\n");
  ASSERT_TRUE(r.exited);
  // The expected group is a default one with MpiBlocks set to 2, because F 308 was read in full
  // before F 337 failed. Comparing the whole group also shows that the 1.0 was not written to some
  // other place in it.
  EXPECT_EQ(group(r), [] { ControlsF301to425 g; g.MpiBlocks = 2; return g; }());
}

// Numbers outside the range, letters instead of values and data sets the
// reader does not handle leave every variable of the group at its default.
// Several defaults lie outside their own data set's range: they mean "not
// given" and are never tested.
TEST(DataSetsF301to425, SkippedAndUnreadValuesKeepTheDefaults) {
  // The first text names no data set at all. The second gives numbers after data sets without a
  // handler, which must be passed over as text and not be taken up by a neighbour such as F 303 or
  // F 308. The last two put a letter where a number is expected.
  const char* controls[] = {
      "no values given\n",
      "F 302 5\nF 307 6 7\nF 321 8\n",
      "F 411 x\nF 412 x\nF 418 x\nF 425 x\n",  // no count test from F 411 on
      "F 416 x\n",
  };
  for (const char* control : controls) {
    SCOPED_TRACE(control);
    auto r = readControl(control);
    ASSERT_FALSE(r.exited) << r.log;
    EXPECT_EQ(group(r), ControlsF301to425{});
  }
  // The comparison above takes both sides from the same initial values, so it would not notice a
  // changed default. These checks pin the defaults as plain numbers.
  const ControlsF301to425 d;
  EXPECT_EQ(d.F367Value, -1.0);
  // -1 is a value that F 387 itself refuses, just as F 421 refuses -100 and F 340 refuses 0. Such
  // a default can therefore be told from a value given in the file.
  EXPECT_EQ(d.MinColumnDepth, -1.0);
  EXPECT_EQ(d.F420Value, -1.0);
  EXPECT_EQ(d.F421Value, -100.0);
  EXPECT_EQ(d.F340Option, 0);
  EXPECT_EQ(d.GeodataWriteInterval, 1);
  EXPECT_EQ(d.F329List[0], 1);
  EXPECT_EQ(d.F329List[1], 1);
  EXPECT_EQ(d.F329List[2], 0);
}

// F 329: the list ends at the first value that is negative or 100 and above;
// that value is consumed, the next one is scanned as text.
TEST(DataSetsF301to425, WriterSwitchListStopsAtTheFirstBadValue) {
  // The values 3 and 5 are stored, 120 ends the list and is used up, and 7 is passed over as text.
  // F 331 directly after it shows that the reader finds the next data set again.
  auto r = readControl("F 329 3 5 120 7\nF 331 6\n");
  ASSERT_FALSE(r.exited) << r.log;
  const auto& list = r.model->ctl.F329List;
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[1], 5);
  // Starts at entry 2 because the first two entries have been overwritten and the rest default to
  // 0; a stored 120 or 7 would show up here.
  for (int k = 2; k < 20; ++k) EXPECT_EQ(list[k], 0) << k;
  EXPECT_NE(r.log.find("Have read 2 integers from the F 329 data set\n"), std::string::npos) << r.log;
  EXPECT_EQ(r.model->ctl.F331Option, 6);

  // A shorter second list overwrites only its own entries.
  r = readControl("F 329 5 6 7 -1\nF 329 8 F 331 9\n");
  ASSERT_FALSE(r.exited) << r.log;
  // The first list gives 5, 6, 7 and ends at -1. The second stores 8 and stops at the letter F, so
  // the entries read 8, 6, 7: the list is not cleared between data sets.
  EXPECT_EQ(r.model->ctl.F329List[0], 8);
  EXPECT_EQ(r.model->ctl.F329List[1], 6);
  EXPECT_EQ(r.model->ctl.F329List[2], 7);
  EXPECT_NE(r.log.find("Have read 3 integers from the F 329 data set\nHave read 1 integers"), std::string::npos);
  // The F that stopped the second list must remain readable in the file. If the failed number scan
  // used it up, F 331 would be missed and this option would not become 9.
  EXPECT_EQ(r.model->ctl.F331Option, 9);

  // Twenty entries at most; the 21st value stays in the file as text.
  std::string many = "F 329";
  // All 21 values lie below 100 and none is negative, so the list can stop only because it is
  // full, not at a bad value.
  for (int v = 1; v <= 21; ++v) many += " " + std::to_string(v);
  r = readControl(many + "\n");
  ASSERT_FALSE(r.exited) << r.log;
  for (int k = 0; k < 20; ++k) EXPECT_EQ(r.model->ctl.F329List[k], k + 1);
  EXPECT_NE(r.log.find("Have read 20 integers from the F 329 data set\n"), std::string::npos);
}

// F 375 is read after F 41 and takes over the water level.
TEST(DataSetsF301to425, LastWaterLevelWins) {
  // Both data sets write the same field: the 30 from F 41 is replaced by 25, and WaterLevelSource
  // records that the number came from F 375.
  auto r = readControl("F 41 30\nF 375 25\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.WaterLevelF41, 25.0);
  EXPECT_EQ(r.model->ctl.WaterLevelSource, 375);
}

// F 416 reads its reference value only after option 3.
TEST(DataSetsF301to425, ReferenceValueFollowsOnlyOptionThree) {
  // After option 2 the 7.5 is left in the file as text, and the reference value reads 100.0.
  auto r = readControl("F 416 2 7.5\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.F416Option, 2);
  EXPECT_EQ(r.model->ctl.F416Value, 100.0);

  r = readControl("F 416 3 12.5\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.F416Option, 3);
  EXPECT_EQ(r.model->ctl.F416Value, 12.5);
}

// A control file that gives every data set of the range a value other than
// its default (boundaries of the ranges where there are some) reads back into
// those values. F 373 and F 419 cannot stand with F 328, so they are read
// on their own below.
TEST(DataSetsF301to425, EveryDataSetReadsBackItsValues) {
  // Order counts here: F 308 stands before F 337, which refuses to work without it. Plain options
  // get rising numbers, up to 59, so a number stored in the wrong variable shows up as a mismatch.
  // The string pieces are joined into one, so a piece that lacks its closing "\n" would run into
  // the next data set.
  const char* control =
      "F 301 5e9\nF 303 1\nF 304 2\nF 305 3\nF 306 4\nF 308 2\nF 309 5\nF 310 6\n"
      "F 311 1\nF 312 7\nF 313 8\nF 314 1 1\nF 315 9\nF 316 1\n"
      "F 317 1 12\nF 317 98 13\nF 318 5 14\nF 319 10\nF 320 11\nF 322 12 13\n"
      "F 323 1\nF 324 14\nF 325 15\nF 326 2.5 3\nF 327 16\nF 328 1\n"
      "F 329 4 0 99 7\nF 330 3.5 -4.5\nF 331 5\nF 332 -0.0005\nF 333 17\n"
      "F 334 0.5 0.7\nF 335 1e6\nF 336 18\nF 337 0 1 2.5\nF 337 99 9 7.5\n"
      "F 338 50\nF 339 19\nF 340 9\nF 341 9\nF 342 0\nF 343 20\nF 344 21\n"
      "F 345 0.002\nF 346 22\nF 347 23\nF 348 24\nF 349 25\n"
      "F 350 20 10 1 2\nF 351 1 0.0001\nF 352 -1 -2\nF 353 0\nF 354 5 6\n"
      "F 355 7 -0.25\nF 356 3\nF 357 -10 2e5\nF 358 1 1 3 4 5.5 6.5\n"
      "F 359 -10 0\nF 360 26 1e-5\nF 361 27 -2\nF 362 3\nF 363 2 3\n"
      "F 364 4 5\nF 365 28\nF 366 29\nF 367 2.25\nF 368 3 0.01 0.5 0.6 0.7 8\n"
      "F 369 30\nF 370 1 2 2 298 1\nF 371 3 4 5\nF 372 31\nF 374 0\n"
      "F 375 25\nF 376 1.5 2.5\nF 377 32\nF 378 33\nF 379 34 6.5 0.002\n"
      "F 380 35\nF 381 -1 1\nF 382 36\nF 383 37\nF 384 7 8\nF 385 1 0.75\n"
      "F 386 2\nF 387 0.3\nF 388 0\nF 389 0\nF 390 1\nF 391 38\nF 392 39\n"
      "F 393 40\nF 394 41\nF 395 42 0.5 1.5\nF 396 43\nF 397 44 45 1e-6 1000\n"
      "F 398 0\nF 399 46\nF 400 1\nF 401 47\nF 402 4.5\nF 403 -3 0\n"
      "F 404 2 0\nF 405 48\nF 406 0.25\nF 407 49\nF 408 50\nF 409 51 1e-20\n"
      "F 410 1e6 0.25 5\nF 411 0.5\nF 412 0\nF 413 52\nF 414 53\nF 415 54\n"
      "F 416 3 0\nF 417 55\nF 418 10\nF 420 0\nF 421 0\nF 422 56\nF 423 57\n"
      "F 424 58\nF 425 59\n";
  auto r = readControl(control);
  ASSERT_FALSE(r.exited) << r.log;
  // Refers into the model of this read. r is assigned again further down for F 419, and c must not
  // be used after that.
  ControlVars& c = r.model->ctl;

  // 5e9 is above the range of a 32-bit integer. Reals are compared exactly, which relies on the
  // same decimal digits in the control text and in the test; write both alike.
  EXPECT_EQ(c.F301Value, 5e9);
  EXPECT_EQ(c.F303Option, 1);
  EXPECT_EQ(c.F304Option, 2);
  EXPECT_EQ(c.F305Option, 3);
  EXPECT_EQ(c.F306Option, 4);
  EXPECT_EQ(c.MpiBlocks, 2);
  EXPECT_EQ(c.F309Option, 5);
  EXPECT_EQ(c.F310Option, 6);
  EXPECT_EQ(c.ShallowWater2D, 1);
  EXPECT_EQ(c.F312Option, 7);
  EXPECT_EQ(c.F313Option, 8);
  EXPECT_EQ(c.F314Value1, 1);
  EXPECT_EQ(c.F314Value2, 1);
  EXPECT_EQ(c.F315Option, 9);
  EXPECT_EQ(c.F316Option, 1);
  // Entries 1 and 98 are the ends of the accepted index range, since 0 and 99 are refused in the
  // failure table. Entry 2 shows that an entry not given stays 0.
  EXPECT_EQ(c.F317List[1], 12);
  EXPECT_EQ(c.F317List[98], 13);
  EXPECT_EQ(c.F317List[2], 0);
  EXPECT_EQ(c.F318List[5], 14);
  EXPECT_EQ(c.F319Option, 10);
  EXPECT_EQ(c.F320Option, 11);
  EXPECT_EQ(c.F322Value1, 12);
  EXPECT_EQ(c.F322Value2, 13);
  EXPECT_EQ(c.F323Option, 1);
  EXPECT_EQ(c.F324Option, 14);
  EXPECT_EQ(c.F325Mode, 15);
  EXPECT_EQ(c.F326Value1, 2.5);
  EXPECT_EQ(c.F326Value2, 3);
  EXPECT_EQ(c.F327Option, 16);
  EXPECT_EQ(c.UseMbFlowNew, 1);
  EXPECT_EQ(c.F329List[0], 4);
  // An explicit 0 replaces the default 1 of this entry, and the 99 in the next one is the greatest
  // value that does not end the list.
  EXPECT_EQ(c.F329List[1], 0);
  EXPECT_EQ(c.F329List[2], 99);
  EXPECT_EQ(c.F329List[3], 7);
  EXPECT_EQ(c.F330Value1, 3.5);
  EXPECT_EQ(c.F330Value2, -4.5);
  EXPECT_EQ(c.F331Option, 5);
  EXPECT_EQ(c.F332Value, -0.0005);
  EXPECT_EQ(c.F333Option, 17);
  EXPECT_EQ(c.F334Factor, 0.5);
  EXPECT_EQ(c.F334Value2, 0.7);
  EXPECT_EQ(c.F335Limit, 1e6);
  EXPECT_EQ(c.F336Option, 18);
  // The arguments are group and block, in the order of the data set. These two calls reach
  // opposite corners of the table: groups run from 0 to 99 and blocks from 1 to 9, while groups -1
  // and 100 and blocks 0 and 10 are refused.
  EXPECT_EQ(c.f337Discharge(0, 1), 2.5);
  EXPECT_EQ(c.f337Discharge(99, 9), 7.5);
  EXPECT_EQ(c.f337Discharge(1, 1), 0.0);
  EXPECT_EQ(c.BlockSourceFactor, 50.0);
  EXPECT_EQ(c.SlideBlockOffset, 19);
  EXPECT_EQ(c.F340Option, 9);
  EXPECT_EQ(c.F341Option, 9);
  EXPECT_EQ(c.F342Option, 0);
  EXPECT_EQ(c.SurfaceFieldSolver, 20);
  EXPECT_EQ(c.F344Option, 21);
  EXPECT_EQ(c.F345Value, 0.002);
  EXPECT_EQ(c.F346Option, 22);
  EXPECT_EQ(c.F347Option, 23);
  EXPECT_EQ(c.InterfaceFluxMode, 24);
  EXPECT_EQ(c.F349Option, 25);
  EXPECT_EQ(c.F350Value1, 20.0);
  EXPECT_EQ(c.F350Value2, 10.0);
  EXPECT_EQ(c.F350Value3, 1.0);
  EXPECT_EQ(c.F350Value4, 2.0);
  EXPECT_EQ(c.AdaptiveTimeStep, 1);
  EXPECT_EQ(c.SurfaceField2D, 1);
  EXPECT_EQ(c.SurfaceField2DFactor, 0.0001);
  EXPECT_EQ(c.F352Value1, -1);
  EXPECT_EQ(c.F352Value2, -2);
  EXPECT_EQ(c.F353Option, 0);
  EXPECT_EQ(c.OpenFoamLevels, 5);
  EXPECT_EQ(c.F354Value2, 6);
  EXPECT_EQ(c.F355Value1, 7);
  EXPECT_EQ(c.F355Value2, -0.25);
  EXPECT_EQ(c.GeodataInterval, 3);
  // One number sets two variables: F 356 3 also replaces the default write interval of 1.
  EXPECT_EQ(c.GeodataWriteInterval, 3);
  EXPECT_EQ(c.F357Value1, -10);
  EXPECT_EQ(c.F357Value2, 2e5);
  EXPECT_EQ(c.StatisticsStart, 1);
  EXPECT_EQ(c.StatisticsParam2, 1);
  EXPECT_EQ(c.StatisticsParam3, 3);
  EXPECT_EQ(c.StatisticsParam4, 4);
  EXPECT_EQ(c.F358Value5, 5.5);
  EXPECT_EQ(c.F358Value6, 6.5);
  EXPECT_EQ(c.F359Value1, -10.0);
  EXPECT_EQ(c.F359Value2, 0.0);
  EXPECT_EQ(c.F360Value1, 26);
  EXPECT_EQ(c.F360Value2, 1e-5);
  EXPECT_EQ(c.F361Value1, 27);
  EXPECT_EQ(c.F361Value2, -2.0);
  EXPECT_EQ(c.F362Option, 3);
  EXPECT_EQ(c.F363Value1, 2.0);
  EXPECT_EQ(c.F363Value2, 3.0);
  EXPECT_EQ(c.F363Given, 1);
  EXPECT_EQ(c.F364Value1, 4.0);
  EXPECT_EQ(c.F364Value2, 5.0);
  EXPECT_EQ(c.F364Given, 1);
  EXPECT_EQ(c.F365Option, 28);
  EXPECT_EQ(c.F366Option, 29);
  EXPECT_EQ(c.F367Value, 2.25);
  EXPECT_EQ(c.F368Value1, 3);
  EXPECT_EQ(c.F368Value2, 0.01);
  EXPECT_EQ(c.F368Value3, 0.5);
  EXPECT_EQ(c.F368Value4, 0.6);
  EXPECT_EQ(c.F368Value5, 0.7);
  EXPECT_EQ(c.F368Value6, 8);
  EXPECT_EQ(c.BraidingGiven, 1);
  EXPECT_EQ(c.F369Option, 30);
  EXPECT_EQ(c.F370Value1, 1);
  // The second and third values may be equal, while 5 before 4 is refused. The fourth is at its
  // limit: MaxJ is 300 here, and 300 - 2 = 298.
  EXPECT_EQ(c.F370Value2, 2);
  EXPECT_EQ(c.F370Value3, 2);
  EXPECT_EQ(c.F370Value4, 298);
  EXPECT_EQ(c.F370Value5, 1);
  EXPECT_EQ(c.LevelRegions, 3);
  EXPECT_EQ(c.F371Value2, 4);
  EXPECT_EQ(c.F371Value3, 5);
  EXPECT_EQ(c.F372Option, 31);
  EXPECT_EQ(c.F374Option, 0);
  EXPECT_EQ(c.WaterLevelF41, 25.0);
  EXPECT_EQ(c.WaterLevelSource, 375);
  EXPECT_EQ(c.F376Value1, 1.5);
  EXPECT_EQ(c.F376Value2, 2.5);
  // The control text holds no F 285 line, so this 3 does not come from a data set of that number.
  EXPECT_EQ(c.F285Option, 3);
  EXPECT_EQ(c.F377Option, 32);
  EXPECT_EQ(c.F378Option, 33);
  EXPECT_EQ(c.F379Value1, 34);
  EXPECT_EQ(c.F379Value2, 6.5);
  EXPECT_EQ(c.F379Value3, 0.002);
  EXPECT_EQ(c.F380Option, 35);
  EXPECT_EQ(c.F381Value1, -1.0);
  EXPECT_EQ(c.F381Value2, 1.0);
  EXPECT_EQ(c.F381Given, 1);
  EXPECT_EQ(c.F382Option, 36);
  EXPECT_EQ(c.F383Option, 37);
  EXPECT_EQ(c.F384Value1, 7.0);
  EXPECT_EQ(c.F384Value2, 8.0);
  EXPECT_EQ(c.CohesionMode, 1);
  EXPECT_EQ(c.F385Value2, 0.75);
  EXPECT_EQ(c.DredgingMode, 2);
  EXPECT_EQ(c.MinColumnDepth, 0.3);
  EXPECT_EQ(c.F388Value, 0.0);
  EXPECT_EQ(c.F389Option, 0);
  EXPECT_EQ(c.SnapInflowPoints, 1);
  EXPECT_EQ(c.F391Option, 38);
  EXPECT_EQ(c.F392Option, 39);
  EXPECT_EQ(c.F393Option, 40);
  EXPECT_EQ(c.F394Option, 41);
  EXPECT_EQ(c.F395Option, 42);
  EXPECT_EQ(c.F395Value2, 0.5);
  EXPECT_EQ(c.F395Value3, 1.5);
  EXPECT_EQ(c.F396Option, 43);
  EXPECT_EQ(c.F397Value1, 44);
  EXPECT_EQ(c.F397Value2, 45);
  EXPECT_EQ(c.F397Value3, 1e-6);
  EXPECT_EQ(c.F397Value4, 1000.0);
  EXPECT_EQ(c.F398Value, 0.0);
  EXPECT_EQ(c.F399Option, 46);
  EXPECT_EQ(c.F400Option, 1);
  EXPECT_EQ(c.NoComponents, 2);  // raised after the read to NoSizes (1) + 1
  EXPECT_EQ(c.F401Option, 47);
  EXPECT_EQ(c.F402Value, 4.5);
  EXPECT_EQ(c.F403Option, -3);
  EXPECT_EQ(c.F403Value, 0.0);
  EXPECT_EQ(c.F404Mode, 2);
  EXPECT_EQ(c.F404Value2, 0.0);
  EXPECT_EQ(c.F405Option, 48);
  EXPECT_EQ(c.F406Value, 0.25);
  EXPECT_EQ(c.F407Option, 49);
  EXPECT_EQ(c.F408Option, 50);
  EXPECT_EQ(c.F409Value1, 51);
  EXPECT_EQ(c.F409Value2, 1e-20);
  // E = 1e6, nu = 0.25: G = 1e6 / 2.5, lambda = 2.5e5 / (1.25 * 0.5).
  EXPECT_EQ(c.YoungsModulus, 1e6);
  EXPECT_EQ(c.PoissonRatio, 0.25);
  EXPECT_EQ(c.F410Value3, 5);
  // Computed values, so they are compared within a few rounding steps and not exactly. With nu =
  // 0.25 both formulas give 400000: 1e6 / 2.5 for G and 2.5e5 / 0.625 for lambda.
  EXPECT_DOUBLE_EQ(c.ShearModulus, 400000.0);
  EXPECT_DOUBLE_EQ(c.LameLambda, 400000.0);
  EXPECT_EQ(c.F411Value, 0.5);
  EXPECT_EQ(c.F412Option, 0);
  EXPECT_EQ(c.F413Option, 52);
  EXPECT_EQ(c.F414Option, 53);
  EXPECT_EQ(c.F415Option, 54);
  EXPECT_EQ(c.F416Option, 3);
  EXPECT_EQ(c.F416Value, 0.0);
  EXPECT_EQ(c.F417Option, 55);
  EXPECT_EQ(c.F418Value, 10.0);
  EXPECT_EQ(c.F420Value, 0.0);
  EXPECT_EQ(c.F421Value, 0.0);
  EXPECT_EQ(c.F422Option, 56);
  EXPECT_EQ(c.F423Option, 57);
  EXPECT_EQ(c.F424Option, 58);
  EXPECT_EQ(c.F425Option, 59);

  // F 419 needs F 206 0 and F 328 0: alone it reads back.
  r = readControl("F 419 2\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.F419Option, 2);

  // F 373 needs F 206 above 0: the value is stored, and the check after the
  // first pass then refuses the file without threads.
  r = readControl("F 373 3\n");
  ASSERT_TRUE(r.exited);
  // The first pass stores 3 and finishes before the check looks at F 206 and F 328, so the value
  // is found although the file is refused.
  EXPECT_EQ(r.model->ctl.F373Option, 3);
  EXPECT_TRUE(r.logEndsWith("Error in control file: F 373 data set will only work with F 206 > 0 and F 328 = 0\n\n"))
      << r.log;
}

}  // namespace
}  // namespace nivra
