/*
 * Code released by asynchronous events. Each handler is served by a real-time thread of its own
 * (a no-heap thread for a no-heap handler), made with the handler and started at its first
 * release; releases are counted and served one after another, one handleAsyncEvent per release.
 * The serving threads are daemons: an idle handler never keeps the VM alive. Cost enforcement
 * and deadline monitoring are not supported for handlers.
 */
package javax.realtime;

import com.orvel.tarvosa.realtime.AllocationScopeStack;

public class AsyncEventHandler implements Schedulable {

    private final Object lock = new Object();
    private final Runnable logic;
    private final MemoryArea area;
    private final RealtimeThread server;
    private ReleaseParameters release;
    private boolean daemon = true;
    private boolean started;
    private int fireCount;
    private static final long NO_ARRIVAL = Long.MIN_VALUE;
    private long lastArrival = NO_ARRIVAL;  // of the last release queued (under lock)
    private long lastStart = NO_ARRIVAL;  // of the last handleAsyncEvent (serving thread)

    public AsyncEventHandler() {
        this(null, null, null, null, null, false, null);
    }

    public AsyncEventHandler(boolean nonheap) {
        this(null, null, null, null, null, nonheap, null);
    }

    public AsyncEventHandler(boolean nonheap, Runnable logic) {
        this(null, null, null, null, null, nonheap, logic);
    }

    public AsyncEventHandler(Runnable logic) {
        this(null, null, null, null, null, false, logic);
    }

    public AsyncEventHandler(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory, MemoryArea area, ProcessingGroupParameters group,
            Runnable logic) {
        this(scheduling, release, memory, area, group, false, logic);
    }

    public AsyncEventHandler(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory, MemoryArea area, ProcessingGroupParameters group,
            boolean nonheap) {
        this(scheduling, release, memory, area, group, nonheap, null);
    }

    public AsyncEventHandler(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory, MemoryArea area, ProcessingGroupParameters group,
            boolean nonheap, Runnable logic) {
        this.logic = logic;
        this.release = release;
        this.area = area != null ? area : currentArea();
        Runnable serve = new Runnable() {
            public void run() {
                serve();
            }
        };
        this.server = nonheap
                ? new NoHeapRealtimeThread(scheduling, null, memory, this.area, group, serve)
                : new RealtimeThread(scheduling, null, memory, this.area, group, serve);
        server.setDaemon(true);
    }

    private static MemoryArea currentArea() {
        MemoryArea current = AllocationScopeStack.getCurrent();
        return current != null ? current : HeapMemory.instance();
    }

    Thread serverThread() {
        return server;
    }

    /* One release: counted, and the serving thread woken (started at the first one). A release
     * with aperiodic parameters may overflow the arrival queue, and with sporadic ones come
     * before the minimum interarrival time: the parameters' behaviour decides. */
    void release() {
        synchronized (lock) {
            if (!admit(release)) {
                return;
            }
            fireCount++;
            if (!started) {
                started = true;
                server.start();
            }
            lock.notifyAll();
        }
    }

    // Whether a release is queued; throws for the EXCEPT behaviours. Called holding lock.
    private boolean admit(ReleaseParameters parameters) {
        if (!(parameters instanceof AperiodicParameters)) {
            return true;
        }
        long now = System.nanoTime();
        if (parameters instanceof SporadicParameters && lastArrival != NO_ARRIVAL) {
            SporadicParameters sporadic = (SporadicParameters) parameters;
            if (now - lastArrival < sporadic.minInterarrivalNanos()) {
                String behavior = sporadic.getMitViolationBehavior();
                if (behavior.equals(SporadicParameters.mitViolationExcept)) {
                    throw new MITViolationException("release within the minimum interarrival");
                }
                if (behavior.equals(SporadicParameters.mitViolationReplace) && fireCount > 0) {
                    lastArrival = now;
                }
                if (!behavior.equals(SporadicParameters.mitViolationSave)) {
                    return false;
                }
            }
        }
        AperiodicParameters aperiodic = (AperiodicParameters) parameters;
        if (fireCount >= aperiodic.getInitialArrivalTimeQueueLength()) {
            String behavior = aperiodic.getArrivalTimeQueueOverflowBehavior();
            if (behavior.equals(AperiodicParameters.arrivalTimeQueueOverflowExcept)) {
                throw new ArrivalTimeQueueOverflowException("arrival queue full");
            }
            if (!behavior.equals(AperiodicParameters.arrivalTimeQueueOverflowSave)) {
                if (behavior.equals(AperiodicParameters.arrivalTimeQueueOverflowReplace)) {
                    lastArrival = now;
                }
                return false;
            }
        }
        lastArrival = now;
        return true;
    }

    /* A sporadic handler starts no sooner than the minimum interarrival time after its
     * previous start. */
    private void keepInterarrival() {
        ReleaseParameters parameters = release;
        if (!(parameters instanceof SporadicParameters)) {
            return;
        }
        if (lastStart != NO_ARRIVAL) {
            long wait = lastStart + ((SporadicParameters) parameters).minInterarrivalNanos()
                    - System.nanoTime();
            if (wait > 0) {
                try {
                    RealtimeThread.sleep(new RelativeTime(wait / 1000000L,
                            (int) (wait % 1000000L)));
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        }
        lastStart = System.nanoTime();
    }

    private void serve() {
        while (true) {
            synchronized (lock) {
                while (fireCount == 0) {
                    try {
                        lock.wait();
                    } catch (InterruptedException e) {
                        // Only releases end the wait.
                    }
                }
            }
            try {
                run();
            } catch (Throwable t) {
                report(t);
            }
        }
    }

    // A failed release goes to the thread's uncaught-exception handler, which a no-heap server
    // cannot reach (it drops the failure); either way the handler goes on serving.
    private static void report(Throwable failure) {
        try {
            Thread self = Thread.currentThread();
            self.getUncaughtExceptionHandler().uncaughtException(self, failure);
        } catch (Throwable unreported) {
            // Nothing further can be told.
        }
    }

    /* Serves the pending releases. */
    public final void run() {
        while (getAndDecrementPendingFireCount() > 0) {
            keepInterarrival();
            handleAsyncEvent();
        }
    }

    public void handleAsyncEvent() {
        if (logic != null) {
            logic.run();
        }
    }

    protected int getAndClearPendingFireCount() {
        synchronized (lock) {
            int count = fireCount;
            fireCount = 0;
            return count;
        }
    }

    protected int getAndDecrementPendingFireCount() {
        synchronized (lock) {
            int count = fireCount;
            if (count > 0) {
                fireCount = count - 1;
            }
            return count;
        }
    }

    protected int getAndIncrementPendingFireCount() {
        synchronized (lock) {
            return fireCount++;
        }
    }

    protected int getPendingFireCount() {
        synchronized (lock) {
            return fireCount;
        }
    }

    public boolean isDaemon() {
        return daemon;
    }

    public void setDaemon(boolean on) {
        synchronized (lock) {
            if (started) {
                throw new IllegalThreadStateException("handler already released");
            }
            daemon = on;
        }
    }

    public MemoryArea getMemoryArea() {
        return area;
    }

    public boolean addIfFeasible() {
        return true;
    }

    public boolean addToFeasibility() {
        return true;
    }

    public boolean removeFromFeasibility() {
        return true;
    }

    public MemoryParameters getMemoryParameters() {
        return server.getMemoryParameters();
    }

    public void setMemoryParameters(MemoryParameters memory) {
        server.setMemoryParameters(memory);
    }

    public boolean setMemoryParametersIfFeasible(MemoryParameters memory) {
        setMemoryParameters(memory);
        return true;
    }

    public ProcessingGroupParameters getProcessingGroupParameters() {
        return server.getProcessingGroupParameters();
    }

    public void setProcessingGroupParameters(ProcessingGroupParameters group) {
        server.setProcessingGroupParameters(group);
    }

    public boolean setProcessingGroupParametersIfFeasible(ProcessingGroupParameters group) {
        setProcessingGroupParameters(group);
        return true;
    }

    public ReleaseParameters getReleaseParameters() {
        return release;
    }

    public void setReleaseParameters(ReleaseParameters release) {
        this.release = release;
    }

    public boolean setReleaseParametersIfFeasible(ReleaseParameters release) {
        setReleaseParameters(release);
        return true;
    }

    public Scheduler getScheduler() {
        return server.getScheduler();
    }

    public void setScheduler(Scheduler scheduler) {
        server.setScheduler(scheduler);
    }

    public void setScheduler(Scheduler scheduler, SchedulingParameters scheduling,
            ReleaseParameters release, MemoryParameters memory,
            ProcessingGroupParameters group) {
        server.setScheduler(scheduler, scheduling, null, memory, group);
        this.release = release;
    }

    public SchedulingParameters getSchedulingParameters() {
        return server.getSchedulingParameters();
    }

    public void setSchedulingParameters(SchedulingParameters scheduling) {
        server.setSchedulingParameters(scheduling);
    }

    public boolean setSchedulingParametersIfFeasible(SchedulingParameters scheduling) {
        setSchedulingParameters(scheduling);
        return true;
    }

    public boolean setIfFeasible(ReleaseParameters release, MemoryParameters memory) {
        return setIfFeasible(getSchedulingParameters(), release, memory,
                getProcessingGroupParameters());
    }

    public boolean setIfFeasible(ReleaseParameters release, MemoryParameters memory,
            ProcessingGroupParameters group) {
        return setIfFeasible(getSchedulingParameters(), release, memory, group);
    }

    public boolean setIfFeasible(ReleaseParameters release, ProcessingGroupParameters group) {
        return setIfFeasible(getSchedulingParameters(), release, getMemoryParameters(), group);
    }

    public boolean setIfFeasible(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory) {
        return setIfFeasible(scheduling, release, memory, getProcessingGroupParameters());
    }

    public boolean setIfFeasible(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory, ProcessingGroupParameters group) {
        return getScheduler().setIfFeasible(this, scheduling, release, memory, group);
    }
}
