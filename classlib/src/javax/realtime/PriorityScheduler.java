/*
 * The fixed-priority preemptive scheduler: the VM's own. Real-time priorities run from
 * MAX_PRIORITY of Thread + 1 up to the VM's highest Java priority; a thread of a higher priority
 * takes the processor from one of a lower at the next yield point. Priorities above those of
 * java.lang.Thread are set here, through the VM, never through Thread.setPriority.
 */
package javax.realtime;

public class PriorityScheduler extends Scheduler {

    public static final int MIN_PRIORITY = Thread.MAX_PRIORITY + 1;
    public static final int MAX_PRIORITY = getMaxPriority0();

    private static PriorityScheduler instance;

    protected PriorityScheduler() {
    }

    public static PriorityScheduler instance() {
        synchronized (PriorityScheduler.class) {
            if (instance == null) {
                ImmortalMemory.instance().executeInArea(new Runnable() {
                    public void run() {
                        instance = new PriorityScheduler();
                    }
                });
            }
            return instance;
        }
    }

    private static native int getMaxPriority0();

    /* Whether the OS gives priority p a level of its own (warns once when it does not). */
    private static native boolean checkPriority(int priority);

    /* Sets thread's priority, 1 .. the highest Java priority, bypassing Thread's 1-10 rule. */
    private static native void setPriority0(Thread thread, int priority);

    private static native int threadCount();

    private static native Thread threadAt(int index);

    public int getMaxPriority() {
        return MAX_PRIORITY;
    }

    public int getMinPriority() {
        return MIN_PRIORITY;
    }

    public int getNormPriority() {
        return (MAX_PRIORITY + MIN_PRIORITY) / 2;
    }

    public static int getMaxPriority(Thread thread) {
        checkThread(thread);
        return thread instanceof RealtimeThread ? MAX_PRIORITY : Thread.MAX_PRIORITY;
    }

    public static int getMinPriority(Thread thread) {
        checkThread(thread);
        return thread instanceof RealtimeThread ? MIN_PRIORITY : Thread.MIN_PRIORITY;
    }

    public static int getNormPriority(Thread thread) {
        checkThread(thread);
        return thread instanceof RealtimeThread ? (MAX_PRIORITY + MIN_PRIORITY) / 2
                : Thread.NORM_PRIORITY;
    }

    private static void checkThread(Thread thread) {
        if (thread == null) {
            throw new IllegalArgumentException("thread is null");
        }
    }

    public String getPolicyName() {
        return "FIXED_PRIORITY";
    }

    public boolean isFeasible() {
        return true;
    }

    protected boolean addToFeasibility(Schedulable schedulable) {
        return true;
    }

    protected boolean removeFromFeasibility(Schedulable schedulable) {
        return true;
    }

    /* Releases an aperiodic schedulable; only asynchronous event handlers can be fired. */
    public void fireSchedulable(Schedulable schedulable) {
        if (!(schedulable instanceof AsyncEventHandler)) {
            throw new UnsupportedOperationException("only event handlers can be fired");
        }
        ((AsyncEventHandler) schedulable).release();
    }

    public boolean setIfFeasible(Schedulable schedulable, ReleaseParameters release,
            MemoryParameters memory) {
        return setIfFeasible(schedulable, release, memory,
                schedulable.getProcessingGroupParameters());
    }

    public boolean setIfFeasible(Schedulable schedulable, ReleaseParameters release,
            MemoryParameters memory, ProcessingGroupParameters group) {
        return setIfFeasible(schedulable, schedulable.getSchedulingParameters(), release, memory,
                group);
    }

    public boolean setIfFeasible(Schedulable schedulable, SchedulingParameters scheduling,
            ReleaseParameters release, MemoryParameters memory,
            ProcessingGroupParameters group) {
        schedulable.setSchedulingParameters(scheduling);
        schedulable.setReleaseParameters(release);
        schedulable.setMemoryParameters(memory);
        schedulable.setProcessingGroupParameters(group);
        return true;
    }

    /* A priority a real-time thread may have; warns once when the OS cannot give it a level
     * of its own. */
    static void checkRange(int priority) {
        if (priority < Thread.MIN_PRIORITY || priority > MAX_PRIORITY) {
            throw new IllegalArgumentException("priority " + priority + " out of range ["
                    + Thread.MIN_PRIORITY + ".." + MAX_PRIORITY + "]");
        }
        checkPriority(priority);
    }

    static void setPriority(Thread thread, int priority) {
        checkRange(priority);
        setPriority0(thread, priority);
    }

    /* Gives every living real-time thread that uses parameters their new priority. */
    static void parametersChanged(PriorityParameters parameters) {
        int n = threadCount();
        for (int i = 0; i < n; i++) {
            Thread t = threadAt(i);
            if (t instanceof RealtimeThread && ((RealtimeThread) t).usesPriority(parameters)) {
                setPriority0(t, parameters.getPriority());
            }
        }
    }
}
