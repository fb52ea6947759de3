/*
 * A thread the priority scheduler runs at a real-time priority, in an initial memory area, with
 * optional periodic releases. Release k of a periodic thread comes at start + k * period, on
 * the real-time clock; waitForNextPeriod waits for the next one. Cost enforcement is not
 * supported: costs and processing groups are kept but never enforced.
 */
package javax.realtime;

import com.orvel.tarvosa.realtime.AllocationScopeStack;
import com.orvel.tarvosa.realtime.LowLevelRTSJ;
import com.orvel.tarvosa.realtime.ThreadBodies;

public class RealtimeThread extends Thread implements Schedulable {

    private SchedulingParameters scheduling;
    private ReleaseParameters release;
    private MemoryParameters memory;
    private ProcessingGroupParameters group;
    private Scheduler scheduler;
    private final MemoryArea initialArea;
    private final Runnable logic;
    // Monitor of the thread's own timed waits, and the time it reads the clock into.
    private final Object waitLock;
    private final AbsoluteTime now;
    // Periodic releases, nanoseconds of the real-time clock.
    private long startNanos;
    private long periodNanos;
    private long deadlineNanos;
    private long releases;
    // deschedulePeriodic (or a deadline miss with a handler) holds the thread at its next
    // waitForNextPeriod until schedulePeriodic clears it under waitLock and notifies.
    private volatile boolean descheduled;
    // Nesting of doInterruptible calls running on this thread.
    int interruptibleDepth;

    static {
        Clock.getRealtimeClock();
        ThreadBodies.installRealtime(new ThreadBodies.Body() {
            public boolean run(Thread thread) {
                if (!(thread instanceof RealtimeThread)) {
                    return false;
                }
                ((RealtimeThread) thread).runBody();
                return true;
            }
        });
    }

    public RealtimeThread() {
        this(null, null, null, null, null, null);
    }

    public RealtimeThread(SchedulingParameters scheduling) {
        this(scheduling, null, null, null, null, null);
    }

    public RealtimeThread(SchedulingParameters scheduling, ReleaseParameters release) {
        this(scheduling, release, null, null, null, null);
    }

    public RealtimeThread(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory, MemoryArea area, ProcessingGroupParameters group,
            Runnable logic) {
        super();
        this.initialArea = area != null ? area : currentArea();
        this.logic = logic;
        this.waitLock = new Object();
        this.now = new AbsoluteTime();
        this.scheduler = PriorityScheduler.instance();
        this.release = release;
        this.memory = memory;
        this.group = group;
        setSchedulingParameters(scheduling != null ? scheduling : defaultScheduling());
    }

    private static SchedulingParameters defaultScheduling() {
        Thread creator = Thread.currentThread();
        if (creator instanceof RealtimeThread) {
            return ((RealtimeThread) creator).scheduling;
        }
        return new PriorityParameters(PriorityScheduler.instance().getNormPriority());
    }

    private static MemoryArea currentArea() {
        MemoryArea area = AllocationScopeStack.getCurrent();
        return area != null ? area : HeapMemory.instance();
    }

    /* Runs on the new thread before run(): waits for the first release of a periodic thread,
     * then runs in the initial area. */
    private void runBody() {
        if (release instanceof PeriodicParameters) {
            startPeriodic((PeriodicParameters) release);
        }
        boolean noHeap = this instanceof NoHeapRealtimeThread;
        if (noHeap) {
            LowLevelRTSJ.setIsNoHeapThread(true);
        }
        try {
            initialArea.enter(this);
        } finally {
            if (noHeap) {
                LowLevelRTSJ.setIsNoHeapThread(false);
            }
        }
    }

    private void startPeriodic(PeriodicParameters periodic) {
        HighResolutionTime start = periodic.getStart();
        long current = nowNanos();
        startNanos = start instanceof AbsoluteTime ? start.toNanos() : current + start.toNanos();
        periodNanos = periodic.getPeriod().toNanos();
        deadlineNanos = periodic.getDeadline().toNanos();
        releases = 0;
        waitUntil(startNanos, false);
    }

    public void run() {
        if (logic != null) {
            logic.run();
        }
    }

    private long nowNanos() {
        return Clock.getRealtimeClock().getTime(now).toNanos();
    }

    /* Waits until a time of the real-time clock. An interrupt ends the wait when interruptible;
     * otherwise it is kept for later. */
    private void waitUntil(long deadline, boolean interruptible) {
        waitFor(deadline, false, interruptible);
    }

    /* Waits for schedulePeriodic, with interrupts as waitUntil. */
    private void waitScheduled(boolean interruptible) {
        waitFor(0, true, interruptible);
    }

    private void waitFor(long deadline, boolean untilScheduled, boolean interruptible) {
        boolean interrupted = false;
        synchronized (waitLock) {
            while (untilScheduled ? descheduled : nowNanos() < deadline) {
                try {
                    if (untilScheduled) {
                        waitLock.wait();
                    } else {
                        LowLevelRTSJ.wait0(waitLock, Clock.getRealtimeClock(),
                                deadline / HighResolutionTime.NANOS_PER_MILLI,
                                (int) (deadline % HighResolutionTime.NANOS_PER_MILLI), true);
                    }
                } catch (InterruptedException e) {
                    if (interruptible) {
                        throw new InterruptedWait(e);
                    }
                    interrupted = true;
                }
            }
        }
        if (interrupted) {
            interrupt();
        }
    }

    /* Carries an interrupt out of waitUntil to the interruptible callers. */
    private static final class InterruptedWait extends RuntimeException {
        private static final long serialVersionUID = 1L;

        InterruptedWait(InterruptedException cause) {
            super(cause);
        }
    }

    /* Waits for the next release; false at once, without waiting, when the current release
     * missed its deadline. */
    public boolean waitForNextPeriod() {
        return nextPeriod(false);
    }

    public boolean waitForNextPeriodInterruptible() throws InterruptedException {
        try {
            return nextPeriod(true);
        } catch (InterruptedWait e) {
            throw (InterruptedException) e.getCause();
        }
    }

    /* A release that missed its deadline answers false: at once without a miss handler;
     * with one, after the handler was released and schedulePeriodic let the thread go on. A
     * descheduled thread waits for schedulePeriodic; both resume at the next release still
     * ahead. */
    private boolean nextPeriod(boolean interruptible) {
        if (Thread.currentThread() != this) {
            throw new IllegalThreadStateException("not the current thread");
        }
        if (!(release instanceof PeriodicParameters) || periodNanos == 0) {
            throw new IllegalThreadStateException("thread is not periodic");
        }
        long deadline = startNanos + releases * periodNanos + deadlineNanos;
        releases++;
        boolean missed = nowNanos() > deadline;
        if (missed) {
            AsyncEventHandler missHandler = release.getDeadlineMissHandler();
            if (missHandler == null) {
                return false;
            }
            descheduled = true;
            try {
                missHandler.release();
            } catch (MITViolationException | ArrivalTimeQueueOverflowException refused) {
                // The handler's parameters refused the release: nobody would reschedule.
                descheduled = false;
                return false;
            }
        }
        if (descheduled) {
            waitScheduled(interruptible);
            long behind = nowNanos() - (startNanos + releases * periodNanos);
            if (behind > 0) {
                releases += behind / periodNanos + 1;
            }
        }
        waitUntil(startNanos + releases * periodNanos, interruptible);
        return !missed;
    }

    /* Holds the thread at its next waitForNextPeriod until schedulePeriodic. */
    public void deschedulePeriodic() {
        synchronized (waitLock) {
            if (release instanceof PeriodicParameters) {
                descheduled = true;
            }
        }
    }

    public void schedulePeriodic() {
        synchronized (waitLock) {
            descheduled = false;
            waitLock.notifyAll();
        }
    }

    public static RealtimeThread currentRealtimeThread() {
        return (RealtimeThread) Thread.currentThread();
    }

    /* Starts a daemon thread of the VM's real-time services at the highest priority: made in
     * immortal memory, running body in the heap. body must be reachable from immortal memory. */
    static RealtimeThread startServer(final String name, final Runnable body) {
        final RealtimeThread[] made = new RealtimeThread[1];
        ImmortalMemory.instance().executeInArea(new Runnable() {
            public void run() {
                RealtimeThread thread = new RealtimeThread(
                        new PriorityParameters(PriorityScheduler.MAX_PRIORITY), null, null,
                        HeapMemory.instance(), null, body);
                thread.setDaemon(true);
                thread.setName(name);
                thread.start();
                made[0] = thread;
            }
        });
        return made[0];
    }

    /* Interrupts as Thread.interrupt does and makes the generic AsynchronouslyInterruptedException
     * pending, in place of any other: interruptible methods throw it at their next check point.
     * A wait, sleep or park outside them is woken once; Thread.interrupted() takes that wake-up
     * and the exception stays pending until the generic's clear() takes it. */
    @Override
    public void interrupt() {
        super.interrupt();
        synchronized (AsynchronouslyInterruptedException.STATE) {
            MemoryArea.setPendingAIE(this, AsynchronouslyInterruptedException.getGeneric());
        }
    }

    public static MemoryArea getCurrentMemoryArea() {
        return currentArea();
    }

    public static int getMemoryAreaStackDepth() {
        return AllocationScopeStack.getDepth();
    }

    public static MemoryArea getOuterMemoryArea(int index) {
        if (index < 0 || index >= AllocationScopeStack.getDepth()) {
            return null;
        }
        return AllocationScopeStack.getOuter(index);
    }

    public static int getInitialMemoryAreaIndex() {
        return 0;
    }

    public MemoryArea getMemoryArea() {
        return initialArea;
    }

    /* Sleeps for a relative time or until an absolute time of the real-time clock. */
    public static void sleep(Clock clock, HighResolutionTime time) throws InterruptedException {
        if (time == null) {
            throw new IllegalArgumentException("time is null");
        }
        if (clock != null && clock != Clock.getRealtimeClock()) {
            throw new UnsupportedOperationException("only the real-time clock");
        }
        long deadline = time instanceof AbsoluteTime ? time.toNanos()
                : Clock.getRealtimeClock().getTime().toNanos() + time.toNanos();
        if (!(time instanceof AbsoluteTime) && (time.milli < 0 || time.nano < 0)) {
            throw new IllegalArgumentException("negative relative time");
        }
        Thread current = Thread.currentThread();
        if (current instanceof RealtimeThread) {
            try {
                ((RealtimeThread) current).waitUntil(deadline, true);
            } catch (InterruptedWait e) {
                throw (InterruptedException) e.getCause();
            }
            return;
        }
        long left = deadline - Clock.getRealtimeClock().getTime().toNanos();
        if (left > 0) {
            Thread.sleep(left / HighResolutionTime.NANOS_PER_MILLI,
                    (int) (left % HighResolutionTime.NANOS_PER_MILLI));
        }
    }

    public static void sleep(HighResolutionTime time) throws InterruptedException {
        sleep(null, time);
    }

    boolean usesPriority(PriorityParameters parameters) {
        return scheduling == parameters;
    }

    public SchedulingParameters getSchedulingParameters() {
        return scheduling;
    }

    /* Takes the priority of PriorityParameters at once, started or not. */
    public void setSchedulingParameters(SchedulingParameters scheduling) {
        if (scheduling == null) {
            throw new IllegalArgumentException("scheduling parameters are null");
        }
        if (scheduling instanceof PriorityParameters) {
            PriorityScheduler.setPriority(this,
                    ((PriorityParameters) scheduling).getPriority());
        }
        this.scheduling = scheduling;
    }

    public boolean setSchedulingParametersIfFeasible(SchedulingParameters scheduling) {
        setSchedulingParameters(scheduling);
        return true;
    }

    public ReleaseParameters getReleaseParameters() {
        return release;
    }

    /* New release parameters count from the next start: a running thread keeps its releases. */
    public void setReleaseParameters(ReleaseParameters release) {
        this.release = release;
    }

    public boolean setReleaseParametersIfFeasible(ReleaseParameters release) {
        setReleaseParameters(release);
        return true;
    }

    public MemoryParameters getMemoryParameters() {
        return memory;
    }

    public void setMemoryParameters(MemoryParameters memory) {
        this.memory = memory;
    }

    public boolean setMemoryParametersIfFeasible(MemoryParameters memory) {
        setMemoryParameters(memory);
        return true;
    }

    public ProcessingGroupParameters getProcessingGroupParameters() {
        return group;
    }

    public void setProcessingGroupParameters(ProcessingGroupParameters group) {
        this.group = group;
    }

    public boolean setProcessingGroupParametersIfFeasible(ProcessingGroupParameters group) {
        setProcessingGroupParameters(group);
        return true;
    }

    public Scheduler getScheduler() {
        return scheduler;
    }

    public void setScheduler(Scheduler scheduler) {
        if (!(scheduler instanceof PriorityScheduler)) {
            throw new IllegalArgumentException("only the priority scheduler");
        }
        this.scheduler = scheduler;
    }

    public void setScheduler(Scheduler scheduler, SchedulingParameters scheduling,
            ReleaseParameters release, MemoryParameters memory,
            ProcessingGroupParameters group) {
        setScheduler(scheduler);
        if (scheduling != null) {
            setSchedulingParameters(scheduling);
        }
        this.release = release;
        this.memory = memory;
        this.group = group;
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

    public boolean setIfFeasible(ReleaseParameters release, MemoryParameters memory) {
        return setIfFeasible(scheduling, release, memory, group);
    }

    public boolean setIfFeasible(ReleaseParameters release, MemoryParameters memory,
            ProcessingGroupParameters group) {
        return setIfFeasible(scheduling, release, memory, group);
    }

    public boolean setIfFeasible(ReleaseParameters release, ProcessingGroupParameters group) {
        return setIfFeasible(scheduling, release, memory, group);
    }

    public boolean setIfFeasible(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory) {
        return setIfFeasible(scheduling, release, memory, group);
    }

    public boolean setIfFeasible(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory, ProcessingGroupParameters group) {
        return scheduler.setIfFeasible(this, scheduling, release, memory, group);
    }
}
