/*
 * A scheduler of schedulable objects. The VM has one: the priority scheduler, which is also the
 * default. It runs no feasibility analysis: every set of schedulable objects counts as
 * feasible, and cost enforcement is not supported (costs are kept but never enforced).
 */
package javax.realtime;

public abstract class Scheduler {

    private static Scheduler defaultScheduler;

    protected Scheduler() {
    }

    public static Scheduler getDefaultScheduler() {
        synchronized (Scheduler.class) {
            if (defaultScheduler == null) {
                defaultScheduler = PriorityScheduler.instance();
            }
            return defaultScheduler;
        }
    }

    public static void setDefaultScheduler(Scheduler scheduler) {
        RealtimeSecurity security = RealtimeSystem.installedSecurity();
        if (security != null) {
            security.checkSetScheduler();
        }
        synchronized (Scheduler.class) {
            defaultScheduler = scheduler;
        }
    }

    protected abstract boolean addToFeasibility(Schedulable schedulable);

    protected abstract boolean removeFromFeasibility(Schedulable schedulable);

    public abstract boolean isFeasible();

    public abstract String getPolicyName();

    public abstract void fireSchedulable(Schedulable schedulable);

    public abstract boolean setIfFeasible(Schedulable schedulable, ReleaseParameters release,
            MemoryParameters memory);

    public abstract boolean setIfFeasible(Schedulable schedulable, ReleaseParameters release,
            MemoryParameters memory, ProcessingGroupParameters group);

    public abstract boolean setIfFeasible(Schedulable schedulable,
            SchedulingParameters scheduling, ReleaseParameters release, MemoryParameters memory,
            ProcessingGroupParameters group);
}
