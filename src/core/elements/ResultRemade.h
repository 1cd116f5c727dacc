#pragma once
// The announcement that a calculated result is about to go because a new
// calculation made it again (the replacement, already in its place) or made
// nothing in its place (a null replacement: the data it was made from are
// no longer held). Whatever shows a result listens, to show the new one or
// to say why the old one's window closed. Told while both are whole, right
// before the old one goes (which is announced as going afterwards, as every
// element is: core/elements/ElementLifetime.h).
#include <functional>

class CMElement;

using ResultRemadeListener = std::function<void(CMElement* old, CMElement* replacement)>;

// Why a result goes without a new one in its place.
enum class ResultGoneReason {
    // It was made from data as they were held before (read otherwise now,
    // or no longer held).
    DataNoLongerHeld,
    // It is an average made from results that a calculation replaced.
    AveragedResultsRemade,
};

// Starts listening; the id stops it again.
int ListenResultRemade(ResultRemadeListener listener);
void StopListeningResultRemade(int id);
void AnnounceResultRemade(CMElement* old, CMElement* replacement,
                          ResultGoneReason why = ResultGoneReason::DataNoLongerHeld);
// While the listeners are told of a result gone without a new one: why.
ResultGoneReason GoneReason();

// Listens for the life of the object.
class CResultRemadeListener {
public:
    explicit CResultRemadeListener(ResultRemadeListener listener) : m_id(ListenResultRemade(std::move(listener))) {}
    ~CResultRemadeListener() { StopListeningResultRemade(m_id); }
    CResultRemadeListener(const CResultRemadeListener&) = delete;
    CResultRemadeListener& operator=(const CResultRemadeListener&) = delete;

private:
    int m_id = 0;
};
