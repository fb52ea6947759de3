/*
 * The policy of a monitor: priority inheritance (the VM's default) or priority ceiling
 * emulation. A monitor's policy is fixed in its object's header while nobody holds it.
 */
package javax.realtime;

public abstract class MonitorControl {

    private static MonitorControl defaultPolicy;

    protected MonitorControl() {
    }

    public static MonitorControl getMonitorControl() {
        synchronized (MonitorControl.class) {
            return defaultPolicy != null ? defaultPolicy : PriorityInheritance.instance();
        }
    }

    public static MonitorControl getMonitorControl(Object monitor) {
        if (monitor == null) {
            throw new IllegalArgumentException("monitor is null");
        }
        int ceiling = MemoryArea.getMonitorControl(monitor);
        return ceiling == 0 ? (MonitorControl) PriorityInheritance.instance()
                : PriorityCeilingEmulation.instance(ceiling);
    }

    /* Sets the policy of monitors made from now on; answers the previous one. */
    public static MonitorControl setMonitorControl(MonitorControl policy) {
        if (policy == null) {
            throw new IllegalArgumentException("policy is null");
        }
        synchronized (MonitorControl.class) {
            MonitorControl old = getMonitorControl();
            MemoryArea.setDefaultMonitorCeilingPri(ceilingOf(policy));
            defaultPolicy = policy;
            return old;
        }
    }

    /* Sets the policy of monitor; answers the previous one. A monitor in use keeps its
     * policy: IllegalMonitorStateException. */
    public static MonitorControl setMonitorControl(Object monitor, MonitorControl policy) {
        if (policy == null) {
            throw new IllegalArgumentException("policy is null");
        }
        MonitorControl old = getMonitorControl(monitor);
        if (!MemoryArea.setMonitorControl(monitor, ceilingOf(policy))) {
            throw new IllegalMonitorStateException("monitor in use");
        }
        return old;
    }

    private static int ceilingOf(MonitorControl policy) {
        return policy instanceof PriorityCeilingEmulation
                ? ((PriorityCeilingEmulation) policy).getCeiling() : 0;
    }
}
