/*
 * An object the scheduler runs: real-time threads (and, once they exist, event handlers).
 */
package javax.realtime;

public interface Schedulable extends Runnable {

    boolean addIfFeasible();

    boolean addToFeasibility();

    MemoryParameters getMemoryParameters();

    ProcessingGroupParameters getProcessingGroupParameters();

    ReleaseParameters getReleaseParameters();

    Scheduler getScheduler();

    SchedulingParameters getSchedulingParameters();

    boolean removeFromFeasibility();

    boolean setIfFeasible(ReleaseParameters release, MemoryParameters memory);

    boolean setIfFeasible(ReleaseParameters release, MemoryParameters memory,
            ProcessingGroupParameters group);

    boolean setIfFeasible(ReleaseParameters release, ProcessingGroupParameters group);

    boolean setIfFeasible(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory);

    boolean setIfFeasible(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory, ProcessingGroupParameters group);

    void setMemoryParameters(MemoryParameters memory);

    boolean setMemoryParametersIfFeasible(MemoryParameters memory);

    void setProcessingGroupParameters(ProcessingGroupParameters group);

    boolean setProcessingGroupParametersIfFeasible(ProcessingGroupParameters group);

    void setReleaseParameters(ReleaseParameters release);

    boolean setReleaseParametersIfFeasible(ReleaseParameters release);

    void setScheduler(Scheduler scheduler);

    void setScheduler(Scheduler scheduler, SchedulingParameters scheduling,
            ReleaseParameters release, MemoryParameters memory,
            ProcessingGroupParameters group);

    void setSchedulingParameters(SchedulingParameters scheduling);

    boolean setSchedulingParametersIfFeasible(SchedulingParameters scheduling);
}
