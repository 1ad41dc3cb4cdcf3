#pragma once

// Answers of the question dialog and of the finder: two distinct values every caller shares.
enum class Answer { Fail = 0, Success = 1 };
