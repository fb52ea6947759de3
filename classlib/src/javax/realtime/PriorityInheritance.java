/*
 * Priority inheritance: the owner of a monitor runs at the highest priority of the threads
 * waiting to enter it.
 */
package javax.realtime;

public class PriorityInheritance extends MonitorControl {

    private static PriorityInheritance instance;

    private PriorityInheritance() {
    }

    public static PriorityInheritance instance() {
        synchronized (PriorityInheritance.class) {
            if (instance == null) {
                ImmortalMemory.instance().executeInArea(new Runnable() {
                    public void run() {
                        instance = new PriorityInheritance();
                    }
                });
            }
            return instance;
        }
    }
}
