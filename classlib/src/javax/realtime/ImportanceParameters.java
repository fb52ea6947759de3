/*
 * A priority with an importance; the priority scheduler orders by priority only.
 */
package javax.realtime;

public class ImportanceParameters extends PriorityParameters {

    private int importance;

    public ImportanceParameters(int priority, int importance) {
        super(priority);
        this.importance = importance;
    }

    public int getImportance() {
        return importance;
    }

    public void setImportance(int importance) {
        this.importance = importance;
    }

    public String toString() {
        return super.toString() + ", Importance = " + importance;
    }
}
