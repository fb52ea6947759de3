/*
 * Values computed lazily per class. Each class keeps its values in a weak map of its own
 * (Class.classValueMap), keyed by the ClassValue; a remove() during a computation makes that
 * computation's result stale, and the value is computed again.
 */
package java.lang;

public abstract class ClassValue<T> {

    protected ClassValue() {
    }

    protected abstract T computeValue(Class<?> type);

    /* The value of one class: present or not, and the count of removals that makes a
     * computation started before the last of them stale. */
    private static final class Entry {
        Object value;
        boolean present;
        int removals;
    }

    @SuppressWarnings("unchecked")
    public T get(Class<?> type) {
        Class.ClassValueMap map = type.classValueMap();
        synchronized (map) {
            Entry e = (Entry) map.get(this);
            if (e != null && e.present) {
                return (T) e.value;
            }
        }
        // The class keeps the value: it is computed and stored in the class's own area.
        int depth = type.enterOwnArea();
        try {
            return compute(type, map);
        } finally {
            Class.leaveOwnArea(depth);
        }
    }

    @SuppressWarnings("unchecked")
    private T compute(Class<?> type, Class.ClassValueMap map) {
        for (;;) {
            int removals;
            synchronized (map) {
                Entry e = (Entry) map.get(this);
                if (e != null && e.present) {
                    return (T) e.value;
                }
                removals = e == null ? 0 : e.removals;
            }
            T value = computeValue(type);
            synchronized (map) {
                Entry e = (Entry) map.get(this);
                if (e != null && e.present) {
                    return (T) e.value;
                }
                if ((e == null ? 0 : e.removals) == removals) {
                    if (e == null) {
                        e = new Entry();
                        map.put(this, e);
                    }
                    e.value = value;
                    e.present = true;
                    return value;
                }
            }
        }
    }

    public void remove(Class<?> type) {
        Class.ClassValueMap map = type.classValueMap();
        int depth = type.enterOwnArea();
        try {
            synchronized (map) {
                Entry e = (Entry) map.get(this);
                if (e == null) {
                    e = new Entry();
                    map.put(this, e);
                }
                e.value = null;
                e.present = false;
                e.removals++;
            }
        } finally {
            Class.leaveOwnArea(depth);
        }
    }
}
